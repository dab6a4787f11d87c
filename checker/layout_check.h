// Everything the checker finds in a layout file; shared by stellpult-check
// and the window's file list.
#pragma once

#include <string_view>
#include <vector>

#include "finding.h"
#include "layout_reader.h"
#include "layout_source.h"
#include "output_map.h"

namespace stellpult {

struct LayoutCheck {
    Layout layout;                  // as the panel reads it, from the defaults
    LayoutDiagnostics diagnostics;  // the reader's own notes; `skipped` decides the exit status
    LayoutSource source;
    OutputMap outputs;
    // The reader's warnings and every warning and note of the analysis, in
    // line order; line 0 is the file as a whole.
    std::vector<Finding> findings;
};

LayoutCheck CheckLayout(std::string_view bytes);

// The findings with the skipped lines among them (a skipped line is a
// warning whose reason begins "übersprungen: "), in line order: all a file
// list needs to mark a layout and list why.
std::vector<Finding> EveryFinding(const LayoutCheck& check);

}  // namespace stellpult
