// Keys no section or turnout has yet, for the key a new element gets.
#pragma once

#include <vector>

#include "layout_records.h"

namespace stellpult {

// Letters, then digits, then capitals, in that order; never a throttle
// command, "-", "+" or the blank (which is no key).
std::vector<char32_t> FreeKeys(const Layout& layout);

// The first free key; when every one is taken, the first of them all (the
// checker then warns that it is shared): a new element never gets no key.
char32_t NextFreeKey(const Layout& layout);

}  // namespace stellpult
