#include "layout_report.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "text_decoding.h"
#include "throttle_state.h"

namespace stellpult {
namespace {

using json = nlohmann::ordered_json;

std::string KeyText(char32_t key) { return ToUtf8(std::u32string_view(&key, 1)); }
std::string PointText(GridPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

json Point(const std::optional<TwipPoint>& point) { return point ? json::array({point->x, point->y}) : json(nullptr); }

json Notes(const std::vector<LineNote>& notes) {
    json list = json::array();
    for (const LineNote& note : notes)
        list.push_back({{"line", note.line}, {"text", note.text}, {"reason", note.reason}});
    return list;
}

}  // namespace

std::string LayoutReportJson(const Layout& layout, const LayoutDiagnostics& diagnostics) {
    json out;
    out["settings"] = {{"scale", layout.Scale},
                       {"gridWidth", layout.GridWidth},
                       {"gridHeight", layout.GridHeight},
                       {"bitCount", layout.BitCount},
                       {"tabCount", layout.TabCount},
                       {"title", layout.title ? json(*layout.title) : json(nullptr)},
                       {"allOffButton", Point(layout.allOffButton)},
                       {"resetButton", Point(layout.resetButton)}};
    json& turnouts = out["turnouts"] = json::array();
    for (std::size_t i = 0; i < layout.TurnoutCount; ++i) {
        const TurnoutRecord& r = layout.Turnouts[i];
        turnouts.push_back({{"bit0", r.leg2Bit},
                            {"bit1", r.leg1Bit},
                            {"x1", r.tip.x},
                            {"y1", r.tip.y},
                            {"x2", r.leg1End.x},
                            {"y2", r.leg1End.y},
                            {"x3", r.leg2End.x},
                            {"y3", r.leg2End.y},
                            {"key", KeyText(r.key)}});
    }
    json& sections = out["sections"] = json::array();
    for (std::size_t i = 0; i < layout.SectionCount; ++i) {
        const SectionRecord& r = layout.Sections[i];
        sections.push_back({{"bit0", r.throttle0Bit},
                            {"bit1", r.throttle1Bit},
                            {"x1", r.from.x},
                            {"y1", r.from.y},
                            {"x2", r.to.x},
                            {"y2", r.to.y},
                            {"key", KeyText(r.key)}});
    }
    json& tracks = out["tracks"] = json::array();
    for (std::size_t i = 0; i < layout.TrackCount; ++i) {
        const TrackRecord& r = layout.Tracks[i];
        tracks.push_back(
            {{"x1", r.from.x}, {"y1", r.from.y}, {"x2", r.to.x}, {"y2", r.to.y}, {"link", r.feedingSection}});
    }
    json& throttles = out["throttles"] = json::array();
    for (std::size_t i = 0; i < layout.ThrottleCount; ++i) {
        const ThrottleRecord& r = layout.Throttles[i];
        throttles.push_back({{"bit", r.baseBit}, {"x", r.frame.x}, {"y", r.frame.y}});
    }
    out["skipped"] = Notes(diagnostics.skipped);
    out["warnings"] = Notes(diagnostics.warnings);
    return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string LayoutReportText(const Layout& layout, const LayoutDiagnostics& diagnostics) {
    std::ostringstream out;
    out << "Einstellungen: Ma\u00DFstab " << layout.Scale << " Twips je Rastereinheit, Raster " << layout.GridWidth
        << " \u00D7 " << layout.GridHeight << ", " << layout.BitCount << " Ausgangsbits, " << layout.TabCount
        << " Seiten\n";
    out << "Titel: " << (layout.title ? "\u201E" + *layout.title + "\u201C" : std::string("(keiner)")) << "\n";
    const auto place = [&](const char* name, const std::optional<TwipPoint>& p) {
        out << name << ": ";
        if (p)
            out << "links " << p->x << ", oben " << p->y << " Twips\n";
        else
            out << "(wie im Entwurf)\n";
    };
    place("\u201EAlles aus\u201C", layout.allOffButton);
    place("\u201EWeichen nochmal stellen\u201C", layout.resetButton);

    out << "\nWeichen: " << int{layout.TurnoutCount} << "\n";
    for (std::size_t i = 0; i < layout.TurnoutCount; ++i) {
        const TurnoutRecord& r = layout.Turnouts[i];
        out << "  " << i << ": Taste \u201E" << KeyText(r.key) << "\u201C, Bit " << int{r.leg1Bit}
            << " stellt Zweig 1, Bit " << int{r.leg2Bit} << " stellt Zweig 2; Punkt " << PointText(r.tip)
            << ", Zweig 1 bis " << PointText(r.leg1End) << ", Zweig 2 bis " << PointText(r.leg2End) << "\n";
    }
    out << "Abschnitte: " << int{layout.SectionCount} << "\n";
    for (std::size_t i = 0; i < layout.SectionCount; ++i) {
        const SectionRecord& r = layout.Sections[i];
        out << "  " << i + 1 << ": Taste \u201E" << KeyText(r.key) << "\u201C, Bit " << int{r.throttle0Bit}
            << " an Fahrregler 0, Bit " << int{r.throttle1Bit} << " an Fahrregler 1; von " << PointText(r.from)
            << " bis " << PointText(r.to) << "\n";
    }
    out << "Gleise: " << int{layout.TrackCount} << "\n";
    for (std::size_t i = 0; i < layout.TrackCount; ++i) {
        const TrackRecord& r = layout.Tracks[i];
        out << "  " << i << ": von " << PointText(r.from) << " bis " << PointText(r.to) << ", "
            << (r.FeedingSectionIndex() < 0 ? std::string("ohne Abschnitt")
                                            : "gespeist von Abschnitt " + std::to_string(r.feedingSection))
            << "\n";
    }
    out << "Fahrregler: " << int{layout.ThrottleCount} << "\n";
    for (std::size_t i = 0; i < layout.ThrottleCount; ++i) {
        const ThrottleRecord& r = layout.Throttles[i];
        out << "  " << i << ": Bits " << int{r.baseBit} << " (Richtung) bis " << r.baseBit + kSpeedBits
            << ", Rahmen bei " << PointText(r.frame) << "\n";
    }
    const auto notes = [&](const char* heading, const std::vector<LineNote>& list) {
        if (list.empty()) return;
        out << "\n" << heading << ":\n";
        for (const LineNote& note : list) {
            out << "  Zeile " << note.line << ": " << note.text << "\n    " << note.reason << "\n";
        }
    };
    notes("\u00DCbersprungene Zeilen (das Stellpult liest sie nicht)", diagnostics.skipped);
    notes("Zweifelhafte Zeilen", diagnostics.warnings);
    if (diagnostics.skipped.empty() && diagnostics.warnings.empty()) out << "\nKeine Beanstandungen.\n";
    return out.str();
}

}  // namespace stellpult
