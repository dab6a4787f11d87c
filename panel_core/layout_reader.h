// Reading a layout file into the panel's tables and window-wide settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "layout_records.h"

namespace stellpult {

// A line that the reader refused or read with doubts, for the people who
// write layout files. The panel itself says nothing about them.
struct LineNote {
    int line = 0;        // counted from 1
    std::string text;    // the line as written, UTF-8
    std::string reason;  // German
};

struct LayoutDiagnostics {
    std::vector<LineNote> skipped;
    std::vector<LineNote> warnings;
};

// Applies every line of a layout file, given as its raw bytes, to `layout`.
// The caller has applied the defaults first. Never fails: lines beyond the
// format are skipped whole, and noted in `diagnostics` when one is given.
void ReadLayoutText(std::string_view bytes, Layout& layout, LayoutDiagnostics* diagnostics = nullptr);

}  // namespace stellpult
