// The coil limit (spulen N): user actions that need more coils at once than
// the limit lets run. The panel makes the rest wait, so such a turnout moves
// late, or, for coils on one bit, the power supply sees more than N anyway.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

std::vector<Finding> CheckCoilLimit(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
