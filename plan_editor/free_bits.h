// Output bits no element drives yet, for the bits a new element gets.
#pragma once

#include <vector>

#include "output_map.h"

namespace stellpult {

// `count` free bits from 1 up, the lowest first; `together`: a run of
// consecutive bits (a throttle's direction and speed bits). Bits the chain
// does not have are never offered: an empty list when too few are free.
std::vector<int> NextFreeBits(const OutputMap& map, int count, bool together);

}  // namespace stellpult
