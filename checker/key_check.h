// Hot keys that the keyboard cannot reach, and keys that elements share.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

// A shared key is only a note: one press operates all its elements.
std::vector<Finding> CheckKeys(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
