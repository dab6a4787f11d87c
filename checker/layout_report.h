// What stellpult-check prints about a layout file.
#pragma once

#include <string>

#include "layout_reader.h"

namespace stellpult {

std::string LayoutReportText(const Layout& layout, const LayoutDiagnostics& diagnostics);
std::string LayoutReportJson(const Layout& layout, const LayoutDiagnostics& diagnostics);

}  // namespace stellpult
