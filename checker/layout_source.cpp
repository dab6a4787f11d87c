#include "layout_source.h"

#include <algorithm>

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
        // The keyword as the reader sees it: up to the first blank, after the
        // comment cut that keeps the apostrophe.
        std::u32string_view keyword = line.substr(0, line.find(U' '));
        if (const std::size_t quote = keyword.find(U'\''); quote != std::u32string_view::npos) {
            keyword = keyword.substr(0, quote + 1);
        }
        if (skipped(number)) continue;
        if (keyword == U"weiche") source.turnoutLines.push_back(number);
        if (keyword == U"agleis") source.sectionLines.push_back(number);
        if (keyword == U"gleis") source.trackLines.push_back(number);
        if (keyword == U"freg") source.throttleLines.push_back(number);
        if (keyword == U"ma\u00DFstab" || keyword == U"massstab") source.scaleLine = number;
        if (keyword == U"breit") source.gridWidthLine = number;
        if (keyword == U"hoch") source.gridHeightLine = number;
        if (keyword == U"bytes") source.bytesLine = number;
        if (keyword == U"skaus") source.allOffLine = number;
        if (keyword == U"skwei") source.resetLine = number;
    }
    return source;
}

}  // namespace stellpult
