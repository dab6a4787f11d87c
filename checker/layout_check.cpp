#include "layout_check.h"

#include <algorithm>

#include "coil_check.h"
#include "key_check.h"
#include "loose_end_check.h"
#include "placement_check.h"
#include "route_check.h"
#include "shape_check.h"
#include "wiring_check.h"

namespace stellpult {
namespace {

// Line 0 stands for the file as a whole.
std::vector<Finding> CheckFile(const Layout& layout, const LayoutSource& source) {
    std::vector<Finding> findings;
    if (source.encoding == TextEncoding::MarkThenWindows1252) {
        findings.push_back({1, source.Text(1),
                            "die Datei beginnt mit der Kennung f\u00FCr UTF-8 (Byte-Order-Mark), der Rest ist aber "
                            "kein UTF-8: gelesen als Windows-1252 ohne die Kennung; die Datei als UTF-8 speichern oder "
                            "die Kennung entfernen",
                            Severity::Warning});
    }
    if (layout.turnouts().empty() && layout.sections().empty() && layout.tracks().empty() &&
        layout.throttles().empty()) {
        findings.push_back({0, "",
                            "die Datei beschreibt kein einziges Element (keine weiche-, agleis-, gleis- oder "
                            "freg-Zeile): der Gleisplan bleibt leer",
                            Severity::Warning});
    }
    return findings;
}

}  // namespace

LayoutCheck CheckLayout(std::string_view bytes) {
    LayoutCheck check;
    ReadLayoutText(bytes, check.layout, &check.diagnostics);
    check.source = ScanLayoutSource(bytes, check.diagnostics);
    check.outputs = BuildOutputMap(check.layout);

    for (const LineNote& note : check.diagnostics.warnings) {
        check.findings.push_back({note.line, note.text, note.reason, Severity::Warning});
    }
    for (auto&& part : {CheckFile(check.layout, check.source), CheckWiring(check.layout, check.source),
                        CheckKeys(check.layout, check.source), CheckShapes(check.layout, check.source),
                        CheckLooseEnds(check.layout, check.source), CheckPlacement(check.layout, check.source),
                        CheckCoilLimit(check.layout, check.source), CheckRouteKeys(check.layout, check.source)}) {
        check.findings.insert(check.findings.end(), part.begin(), part.end());
    }
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return check;
}

std::vector<Finding> EveryFinding(const LayoutCheck& check) {
    std::vector<Finding> all;
    for (const LineNote& note : check.diagnostics.skipped) {
        all.push_back({note.line, note.text, "\u00FCbersprungen: " + note.reason, Severity::Warning});
    }
    all.insert(all.end(), check.findings.begin(), check.findings.end());
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return all;
}

}  // namespace stellpult
