#include "layout_report.h"

#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "element_names.h"
#include "printable_text.h"
#include "route_rules.h"
#include "text_decoding.h"
#include "throttle_state.h"

namespace stellpult {
namespace {

using json = nlohmann::ordered_json;

std::string KeyText(char32_t key) { return ToUtf8(std::u32string_view(&key, 1)); }
std::string PointText(GridPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// A note's reason as --json gives it: notes share the warnings member.
std::string JsonReason(const Finding& f) { return f.severity == Severity::Note ? "Hinweis: " + f.reason : f.reason; }

std::string LineRef(const std::vector<int>& lines, std::size_t i) {
    return i < lines.size() ? " (Zeile " + std::to_string(lines[i]) + ")" : "";
}

// " „Einfahrt West“" for an element whose line has a comment.
std::string OwnName(const std::string& name) {
    return name.empty() ? std::string() : " \u201E" + PrintableText(name) + "\u201C";
}
json JsonName(const std::string& name) { return name.empty() ? json(nullptr) : json(name); }

// "Bit 6 stellt Zweig 1", or "Zweig 1 nicht verdrahtet" for bit 0.
std::string Wired(int bit, const std::string& role, const std::string& what) {
    return bit == 0 ? what + " nicht verdrahtet" : "Bit " + std::to_string(bit) + " " + role;
}

// The fields of a skaus or skwei line as written: "(1,2)".
std::string WrittenPlace(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t blank; (blank = line.find(' ', start)) != std::string::npos; start = blank + 1)
        fields.push_back(line.substr(start, blank - start));
    fields.push_back(line.substr(start));
    if (fields.size() < 3) return {};
    if (fields[2].ends_with('\'')) fields[2].pop_back();
    return "(" + fields[1] + "," + fields[2] + ")";
}

void OutputTable(std::ostream& out, const Layout& layout, const OutputMap& map) {
    out << "\nAusgangsbits (Register 1 sitzt am Anschluss, Stufe 1 ist der erste Ausgang eines Registers):\n";
    out << "   Bit  Register  Stufe  treibt\n";
    for (std::size_t i = 0; i < map.bits.size(); ++i) {
        if (i > 0 && i % 8 == 0) out << "\n";
        out << std::setw(6) << i + 1 << std::setw(10) << i / 8 + 1 << std::setw(7) << i % 8 + 1 << "  ";
        if (map.bits[i].empty()) out << "(frei)";
        for (std::size_t d = 0; d < map.bits[i].size(); ++d)
            out << (d == 0 ? "" : " und ") << DriverText(layout, map.bits[i][d]);
        out << "\n";
    }
}

json Point(const std::optional<TwipPoint>& point) { return point ? json::array({point->x, point->y}) : json(nullptr); }

json Notes(const std::vector<LineNote>& notes) {
    json list = json::array();
    for (const LineNote& note : notes)
        list.push_back({{"line", note.line}, {"text", note.text}, {"reason", note.reason}});
    return list;
}

// Parts count their elements from 0, as every index of --json does.
json RoutesJson(const Layout& layout) {
    json routes = json::array();
    for (const RouteRecord& r : layout.routes()) {
        json parts = json::array();
        for (const RoutePart& p : r.parts) {
            if (p.kind == RoutePartKind::Turnout) {
                parts.push_back({{"kind", "turnout"}, {"index", p.number - 1}, {"leg", static_cast<int>(p.leg)}});
            } else {
                const char* feed = p.feed == SectionFeed::Throttle0   ? "throttle0"
                                   : p.feed == SectionFeed::Throttle1 ? "throttle1"
                                                                      : "off";
                parts.push_back({{"kind", "section"}, {"index", p.number - 1}, {"feed", feed}});
            }
        }
        routes.push_back({{"key", KeyText(r.key)},
                          {"x", r.place.x},
                          {"y", r.place.y},
                          {"parts", std::move(parts)},
                          {"usable", RouteUsable(r, layout)},
                          {"name", JsonName(r.name)}});
    }
    return routes;
}

// "„a“": a key as the report quotes it.
std::string QuotedKey(char32_t key) { return "\u201E" + PrintableText(KeyText(key)) + "\u201C"; }

// The layout's own settings, the command buttons' places and how the lists count.
void SettingsText(std::ostream& out, const Layout& layout, const LayoutSource& source) {
    out << "Einstellungen: Ma\u00DFstab " << layout.scale << " Twips je Rastereinheit, Raster " << layout.gridWidth
        << " \u00D7 " << layout.gridHeight << ", " << layout.bitCount << " Ausgangsbits, " << layout.tabCount
        << " Seiten\n";
    if (layout.coilLimit != kNoCoilLimit)
        out << "Spulen: h\u00F6chstens " << layout.coilLimit
            << " auf einmal; Laden und \u201EWeichen nochmal stellen\u201C schalten in Gruppen\n";
    out << "Titel: " << (layout.title ? "\u201E" + PrintableText(*layout.title) + "\u201C" : std::string("(keiner)"))
        << "\n";
    const auto place = [&](const char* name, const std::optional<TwipPoint>& p, int line) {
        out << name << ": ";
        if (p)
            out << "bei " << PrintableText(WrittenPlace(source.Text(line))) << " (Zeile " << line << "; links " << p->x
                << ", oben " << p->y << " Twips)\n";
        else
            out << "(wie im Entwurf)\n";
    };
    place("\u201EAlles aus\u201C", layout.allOffButton, source.allOffLine);
    place("\u201EWeichen nochmal stellen\u201C", layout.resetButton, source.resetLine);
    out << "Weichen, Abschnitte und Gleise sind ab 1 gez\u00E4hlt, in der Reihenfolge ihrer Zeilen; die Fahrregler "
           "hei\u00DFen 0 und 1. Orte in Rastereinheiten, wie in der Datei.\n";
}

// Every element, one a line, by kind.
void ElementsText(std::ostream& out, const Layout& layout, const LayoutSource& source) {
    out << "\nWeichen: " << layout.turnouts().size() << "\n";
    for (std::size_t i = 0; i < layout.turnouts().size(); ++i) {
        const TurnoutRecord& r = layout.turnouts()[i];
        out << "  " << i + 1 << OwnName(r.name) << LineRef(source.turnoutLines, i) << ": Taste " << QuotedKey(r.key) << ", "
            << Wired(r.leg1Bit, "stellt Zweig 1", "Zweig 1") << ", " << Wired(r.leg2Bit, "stellt Zweig 2", "Zweig 2")
            << "; Spitze " << PointText(r.tip) << ", Zweig 1 bis " << PointText(r.leg1End) << ", Zweig 2 bis "
            << PointText(r.leg2End) << "\n";
    }
    out << "Abschnitte: " << layout.sections().size() << "\n";
    for (std::size_t i = 0; i < layout.sections().size(); ++i) {
        const SectionRecord& r = layout.sections()[i];
        out << "  " << i + 1 << OwnName(r.name) << LineRef(source.sectionLines, i) << ": Taste " << QuotedKey(r.key) << ", "
            << Wired(r.throttle0Bit, "an Fahrregler 0", "an Fahrregler 0") << ", "
            << Wired(r.throttle1Bit, "an Fahrregler 1", "an Fahrregler 1") << "; von " << PointText(r.from) << " bis "
            << PointText(r.to) << "\n";
    }
    out << "Gleise: " << layout.tracks().size() << "\n";
    for (std::size_t i = 0; i < layout.tracks().size(); ++i) {
        const TrackRecord& r = layout.tracks()[i];
        out << "  " << i + 1 << OwnName(r.name) << LineRef(source.trackLines, i) << ": von " << PointText(r.from)
            << " bis " << PointText(r.to) << ", "
            << (r.FeedingSectionIndex() < 0 ? std::string("ohne Abschnitt")
                                            : "gespeist von Abschnitt " + std::to_string(r.feedingSection))
            << "\n";
    }
    out << "Fahrregler: " << layout.throttles().size() << "\n";
    for (std::size_t i = 0; i < layout.throttles().size(); ++i) {
        const ThrottleRecord& r = layout.throttles()[i];
        out << "  " << i << OwnName(r.name) << LineRef(source.throttleLines, i) << ": "
            << (r.baseBit == 0
                    ? "Richtung nicht verdrahtet, Tempo auf Bits 1 bis " + std::to_string(kSpeedBits)
                    : "Bits " + std::to_string(r.baseBit) + " (Richtung) bis " + std::to_string(r.baseBit + kSpeedBits))
            << ", Rahmen bei " << PointText(r.frame) << ", Tasten " << (i == 0 ? "v s r <" : "V S R >") << "\n";
    }
}

// The notes of `list` that `wanted` takes, under `heading`; false when there are none.
template <typename List, typename Wanted>
bool NotesText(std::ostream& out, const char* heading, const List& list, Wanted wanted) {
    bool any = false;
    for (const auto& note : list) {
        if (!wanted(note)) continue;
        if (!any) out << "\n" << heading << ":\n";
        any = true;
        out << "  "
            << (note.line == 0 ? std::string("Datei")
                               : "Zeile " + std::to_string(note.line) + ": " + PrintableText(note.text))
            << "\n    " << PrintableText(note.reason) << "\n";
    }
    return any;
}

// Skipped lines, warnings and notes, or that there is nothing to object to.
void FindingsText(std::ostream& out, const LayoutCheck& check) {
    const bool skipped = NotesText(out, "\u00DCbersprungene Zeilen (das Stellpult liest sie nicht)",
                                   check.diagnostics.skipped, [](const LineNote&) { return true; });
    const bool warned = NotesText(out, "Zweifelhafte Zeilen", check.findings,
                                  [](const Finding& f) { return f.severity == Severity::Warning; });
    NotesText(out, "Hinweise (erlaubt, aber zu pr\u00FCfen)", check.findings,
              [](const Finding& f) { return f.severity == Severity::Note; });
    if (!skipped && !warned) out << "\nKeine Beanstandungen.\n";
}

}  // namespace

std::string LayoutReportJson(const LayoutCheck& check) {
    const Layout& layout = check.layout;
    json out;
    out["settings"] = {{"scale", layout.scale},
                       {"gridWidth", layout.gridWidth},
                       {"gridHeight", layout.gridHeight},
                       {"bitCount", layout.bitCount},
                       {"tabCount", layout.tabCount},
                       {"title", layout.title ? json(*layout.title) : json(nullptr)},
                       {"allOffButton", Point(layout.allOffButton)},
                       {"resetButton", Point(layout.resetButton)},
                       {"coilLimit", layout.coilLimit == kNoCoilLimit ? json(nullptr) : json(layout.coilLimit)}};
    json& turnouts = out["turnouts"] = json::array();
    for (const TurnoutRecord& r : layout.turnouts()) {
        turnouts.push_back({{"bit0", r.leg2Bit},
                            {"bit1", r.leg1Bit},
                            {"x1", r.tip.x},
                            {"y1", r.tip.y},
                            {"x2", r.leg1End.x},
                            {"y2", r.leg1End.y},
                            {"x3", r.leg2End.x},
                            {"y3", r.leg2End.y},
                            {"key", KeyText(r.key)},
                            {"name", JsonName(r.name)}});
    }
    json& sections = out["sections"] = json::array();
    for (const SectionRecord& r : layout.sections()) {
        sections.push_back({{"bit0", r.throttle0Bit},
                            {"bit1", r.throttle1Bit},
                            {"x1", r.from.x},
                            {"y1", r.from.y},
                            {"x2", r.to.x},
                            {"y2", r.to.y},
                            {"key", KeyText(r.key)},
                            {"name", JsonName(r.name)}});
    }
    json& tracks = out["tracks"] = json::array();
    for (const TrackRecord& r : layout.tracks()) {
        tracks.push_back({{"x1", r.from.x},
                          {"y1", r.from.y},
                          {"x2", r.to.x},
                          {"y2", r.to.y},
                          {"link", r.feedingSection},
                          {"name", JsonName(r.name)}});
    }
    json& throttles = out["throttles"] = json::array();
    for (const ThrottleRecord& r : layout.throttles()) {
        throttles.push_back({{"bit", r.baseBit}, {"x", r.frame.x}, {"y", r.frame.y}, {"name", JsonName(r.name)}});
    }
    out["routes"] = RoutesJson(layout);
    out["skipped"] = Notes(check.diagnostics.skipped);
    json& warnings = out["warnings"] = json::array();
    for (const Finding& f : check.findings) {
        warnings.push_back({{"line", f.line}, {"text", f.text}, {"reason", JsonReason(f)}});
    }
    json& outputs = out["outputs"] = json::array();
    for (std::size_t i = 0; i < check.outputs.bits.size(); ++i) {
        json drivers = json::array();
        for (const OutputDriver& d : check.outputs.bits[i]) {
            drivers.push_back({{"kind", KindToken(d.kind)},
                               {"index", d.index},
                               {"role", RoleToken(d.role)},
                               {"name", JsonName(ElementOwnName(layout, d.kind, d.index))}});
        }
        outputs.push_back({{"bit", i + 1}, {"drivers", std::move(drivers)}});
    }
    return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string LayoutReportText(const LayoutCheck& check) {
    std::ostringstream out;
    SettingsText(out, check.layout, check.source);
    ElementsText(out, check.layout, check.source);
    OutputTable(out, check.layout, check.outputs);
    FindingsText(out, check);
    return out.str();
}

}  // namespace stellpult
