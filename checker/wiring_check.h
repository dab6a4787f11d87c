// Output bits that two roles share, and bits that never reach the layout.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

// Where two records share a bit, the finding stands at the later line and
// names the earlier one. Turnouts sharing coils are only a note: they are
// thrown together, which can be meant.
std::vector<Finding> CheckWiring(const Layout& layout, const LayoutSource& source);

// "Bit 5", "Bits 5 und 6", "Bits 5, 6 und 7"
std::string BitList(const std::vector<int>& bits);

}  // namespace stellpult
