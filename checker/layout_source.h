// Where in a layout file each record and setting came from, and the lines
// the reader passes over without a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout_reader.h"
#include "output_map.h"
#include "text_decoding.h"

namespace stellpult {

struct LayoutSource {
    TextEncoding encoding = TextEncoding::Windows1252;
    std::vector<std::string> lines;  // UTF-8; line n at lines[n - 1]

    // Line numbers of the records, in table order.
    std::vector<int> turnoutLines, sectionLines, trackLines, throttleLines, routeLines;
    // The last line that set each setting; 0 when none did.
    int scaleLine = 0, gridWidthLine = 0, gridHeightLine = 0, bytesLine = 0;
    int allOffLine = 0, resetLine = 0;

    const std::string& Text(int line) const;
    int LineOf(DriverKind kind, int index) const;  // 0 when unknown
};

// `diagnostics` are what the reader said about the same bytes: a skipped
// line made no record.
LayoutSource ScanLayoutSource(std::string_view bytes, const LayoutDiagnostics& diagnostics);

}  // namespace stellpult
