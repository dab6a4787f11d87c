// Route keys: a route whose key a command takes, or that an element or
// another route shares. What makes a route unusable the reader says itself.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

std::vector<Finding> CheckRouteKeys(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
