// Lines of the plan that have no length, and turnouts whose two legs end at
// one point: on the screen they show as a dot or as one leg.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

std::vector<Finding> CheckShapes(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
