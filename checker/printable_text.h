// Text from a layout file made safe to show: control characters and
// invisible marks are written as escapes instead of reaching a terminal raw.
#pragma once

#include <string>
#include <string_view>

namespace stellpult {

// UTF-8 in, UTF-8 out: C0 and C1 control characters and DEL as \xHH, a few
// invisible format characters (byte-order mark, zero-width and direction
// marks) as \u{HHHH}.
std::string PrintableText(std::string_view utf8);

}  // namespace stellpult
