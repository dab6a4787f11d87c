// What stellpult-check prints about a layout file.
#pragma once

#include <string>

#include "layout_check.h"

namespace stellpult {

std::string LayoutReportText(const LayoutCheck& check);
std::string LayoutReportJson(const LayoutCheck& check);

}  // namespace stellpult
