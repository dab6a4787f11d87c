// Plain tracks that lead nowhere: one end meets the plan, the other meets
// nothing and does not run off at the window's edge. Such a gap is left when a turnout or a section moved without its
// tracks, or a track was drawn a point short; a train there runs into it.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

std::vector<Finding> CheckLooseEnds(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
