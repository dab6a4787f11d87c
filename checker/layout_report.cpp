#include "layout_report.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "text_decoding.h"

namespace stellpult {
namespace {

using json = nlohmann::ordered_json;

std::string KeyText(char32_t key) { return ToUtf8(std::u32string_view(&key, 1)); }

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
                       {"title", layout.Title ? json(*layout.Title) : json(nullptr)},
                       {"allOffButton", Point(layout.AllOffButton)},
                       {"resetButton", Point(layout.ResetButton)}};
    json& turnouts = out["turnouts"] = json::array();
    for (std::size_t i = 0; i < layout.TurnoutCount; ++i) {
        const LayoutRecord& r = layout.Turnouts[i];
        turnouts.push_back({{"bit0", r.Bit0},
                            {"bit1", r.Bit1},
                            {"x1", r.X1},
                            {"y1", r.Y1},
                            {"x2", r.X2},
                            {"y2", r.Y2},
                            {"x3", r.X3},
                            {"y3", r.Y3},
                            {"key", KeyText(r.Key)}});
    }
    json& sections = out["sections"] = json::array();
    for (std::size_t i = 0; i < layout.SectionCount; ++i) {
        const LayoutRecord& r = layout.Sections[i];
        sections.push_back({{"bit0", r.Bit0},
                            {"bit1", r.Bit1},
                            {"x1", r.X1},
                            {"y1", r.Y1},
                            {"x2", r.X2},
                            {"y2", r.Y2},
                            {"key", KeyText(r.Key)}});
    }
    json& tracks = out["tracks"] = json::array();
    for (std::size_t i = 0; i < layout.TrackCount; ++i) {
        const LayoutRecord& r = layout.Tracks[i];
        tracks.push_back({{"x1", r.X1}, {"y1", r.Y1}, {"x2", r.X2}, {"y2", r.Y2}, {"link", r.Link}});
    }
    json& throttles = out["throttles"] = json::array();
    for (std::size_t i = 0; i < layout.ThrottleCount; ++i) {
        const LayoutRecord& r = layout.Throttles[i];
        throttles.push_back({{"bit", r.Bit0}, {"x", r.X1}, {"y", r.Y1}});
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
    out << "Titel: " << (layout.Title ? "\u201E" + *layout.Title + "\u201C" : std::string("(keiner)")) << "\n";
    const auto place = [&](const char* name, const std::optional<TwipPoint>& p) {
        out << name << ": ";
        if (p)
            out << "links " << p->x << ", oben " << p->y << " Twips\n";
        else
            out << "(wie im Entwurf)\n";
    };
    place("\u201EAlles aus\u201C", layout.AllOffButton);
    place("\u201EWeichen nochmal stellen\u201C", layout.ResetButton);

    out << "\nWeichen: " << int{layout.TurnoutCount} << "\n";
    for (std::size_t i = 0; i < layout.TurnoutCount; ++i) {
        const LayoutRecord& r = layout.Turnouts[i];
        out << "  " << i << ": Taste \u201E" << KeyText(r.Key) << "\u201C, Bit " << int{r.Bit1}
            << " stellt Zweig 1, Bit " << int{r.Bit0} << " stellt Zweig 2; Punkt (" << int{r.X1} << "," << int{r.Y1}
            << "), Zweig 1 bis (" << int{r.X2} << "," << int{r.Y2} << "), Zweig 2 bis (" << int{r.X3} << ","
            << int{r.Y3} << ")\n";
    }
    out << "Abschnitte: " << int{layout.SectionCount} << "\n";
    for (std::size_t i = 0; i < layout.SectionCount; ++i) {
        const LayoutRecord& r = layout.Sections[i];
        out << "  " << i + 1 << ": Taste \u201E" << KeyText(r.Key) << "\u201C, Bit " << int{r.Bit0}
            << " an Fahrregler 0, Bit " << int{r.Bit1} << " an Fahrregler 1; von (" << int{r.X1} << "," << int{r.Y1}
            << ") bis (" << int{r.X2} << "," << int{r.Y2} << ")\n";
    }
    out << "Gleise: " << int{layout.TrackCount} << "\n";
    for (std::size_t i = 0; i < layout.TrackCount; ++i) {
        const LayoutRecord& r = layout.Tracks[i];
        out << "  " << i << ": von (" << int{r.X1} << "," << int{r.Y1} << ") bis (" << int{r.X2} << "," << int{r.Y2}
            << "), "
            << (r.Link == 0 ? std::string("ohne Abschnitt") : "gespeist von Abschnitt " + std::to_string(r.Link))
            << "\n";
    }
    out << "Fahrregler: " << int{layout.ThrottleCount} << "\n";
    for (std::size_t i = 0; i < layout.ThrottleCount; ++i) {
        const LayoutRecord& r = layout.Throttles[i];
        out << "  " << i << ": Bits " << int{r.Bit0} << " (Richtung) bis " << r.Bit0 + 7 << ", Rahmen bei ("
            << int{r.X1} << "," << int{r.Y1} << ")\n";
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
