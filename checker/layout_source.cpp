#include "layout_source.h"

#include <algorithm>

#include "layout_syntax.h"

namespace stellpult {

const std::string& LayoutSource::Text(int line) const {
    static const std::string kNone;
    return line >= 1 && line <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line - 1)] : kNone;
}

int LayoutSource::LineOf(DriverKind kind, int index) const {
    const std::vector<int>& list = kind == DriverKind::Turnout   ? turnoutLines
                                   : kind == DriverKind::Section ? sectionLines
                                                                 : throttleLines;
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : 0;
}

LayoutSource ScanLayoutSource(std::string_view bytes, const LayoutDiagnostics& diagnostics) {
    LayoutSource source;
    source.encoding = DetectTextEncoding(bytes);
    const std::u32string text = DecodeText(bytes);
    const auto skipped = [&](int line) {
        return std::any_of(diagnostics.skipped.begin(), diagnostics.skipped.end(),
                           [&](const LineNote& n) { return n.line == line; });
    };
    int number = 0;
    for (std::u32string_view line : SplitLines(text)) {
        source.lines.push_back(ToUtf8(line));
        ++number;
        if (skipped(number)) continue;
        // The kind as the reader takes it, from the one grammar.
        const LineReading reading = ReadLayoutLine(SplitLayoutLine(line));
        if (!reading.syntax || reading.skipped) continue;
        switch (reading.syntax->kind) {
            case ElementKind::Turnout: source.turnoutLines.push_back(number); break;
            case ElementKind::Section: source.sectionLines.push_back(number); break;
            case ElementKind::Track: source.trackLines.push_back(number); break;
            case ElementKind::Throttle: source.throttleLines.push_back(number); break;
            case ElementKind::Scale: source.scaleLine = number; break;
            case ElementKind::GridWidth: source.gridWidthLine = number; break;
            case ElementKind::GridHeight: source.gridHeightLine = number; break;
            case ElementKind::ChainBytes: source.bytesLine = number; break;
            case ElementKind::AllOffButton: source.allOffLine = number; break;
            case ElementKind::ResetButton: source.resetLine = number; break;
            case ElementKind::Title:
            case ElementKind::Pages:
            case ElementKind::CoilLimit: break;
            case ElementKind::Route: source.routeLines.push_back(number); break;
        }
    }
    return source;
}

}  // namespace stellpult
