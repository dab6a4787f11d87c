#include "layout_check.h"

#include <algorithm>

#include "key_check.h"
#include "placement_check.h"
#include "wiring_check.h"

namespace stellpult {
namespace {

bool HoldsMoreThanAComment(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    return start != std::string_view::npos && line[start] != '\'';
}

std::vector<Finding> CheckText(const LayoutSource& source) {
    std::vector<Finding> findings;
    if (source.encoding == TextEncoding::MarkThenWindows1252) {
        findings.push_back({1, source.Text(1),
                            "die Datei beginnt mit der Kennung f\u00FCr UTF-8 (Byte-Order-Mark), der Rest ist aber "
                            "kein UTF-8: gelesen als Windows-1252 ohne die Kennung; die Datei als UTF-8 speichern oder "
                            "die Kennung entfernen",
                            Severity::Warning});
    }
    for (int line : source.indentedLines) {
        const std::string& text = source.Text(line);
        if (!HoldsMoreThanAComment(text)) continue;
        findings.push_back({line, text,
                            text[0] == '\t'
                                ? "die Zeile beginnt mit einem Tabulator: das Schl\u00FCsselwort wird nicht erkannt, "
                                  "die ganze Zeile wird \u00FCbergangen"
                                : "die Zeile beginnt mit einem Leerzeichen: das Schl\u00FCsselwort ist leer, die "
                                  "ganze Zeile wird \u00FCbergangen",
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

    const std::vector<int>& indented = check.source.indentedLines;
    for (const LineNote& note : check.diagnostics.warnings) {
        if (std::find(indented.begin(), indented.end(), note.line) != indented.end()) continue;
        check.findings.push_back({note.line, note.text, note.reason, Severity::Warning});
    }
    for (auto&& part : {CheckText(check.source), CheckWiring(check.layout, check.source),
                        CheckKeys(check.layout, check.source), CheckPlacement(check.layout, check.source)}) {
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
