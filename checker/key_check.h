// Elements without a key, hot keys that the keyboard cannot reach, and keys
// that elements share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"

namespace stellpult {

// Each a warning: an element without a key, a key that a command takes, and
// a key that several elements share (one press operates them all, which is
// seldom what the writer meant).
std::vector<Finding> CheckKeys(const Layout& layout, const LayoutSource& source);

// Why a key press never reaches an element with that key; nullopt when it does.
std::optional<std::string> Unreachable(char32_t key);

}  // namespace stellpult
