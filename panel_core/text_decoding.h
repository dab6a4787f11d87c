// Turning the bytes of a hand-written text file into characters and lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stellpult {

// Windows-1252, unless the bytes start with a UTF-8 byte-order mark (dropped)
// or are valid UTF-8 holding at least one multi-byte sequence. Bytes that
// Windows-1252 leaves undefined stand for the code point of the same number.
std::u32string DecodeText(std::string_view bytes);

// Splits at CR LF, LF or a lone CR. A last line without a line end counts;
// a line end at the very end does not start another line.
std::vector<std::u32string_view> SplitLines(std::u32string_view text);

std::string ToUtf8(std::u32string_view text);
std::u32string FromUtf8(std::string_view utf8);  // invalid bytes become U+FFFD

}  // namespace stellpult
