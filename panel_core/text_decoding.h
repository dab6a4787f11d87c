// Turning the bytes of a hand-written text file into characters and lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stellpult {

enum class TextEncoding {
    Windows1252,
    Utf8,
    Utf8WithMark,
    MarkThenWindows1252,  // a UTF-8 mark, but what follows is not UTF-8
};

// UTF-8 when the bytes after an optional UTF-8 byte-order mark are valid
// UTF-8 and either the mark is there or they hold a multi-byte sequence;
// Windows-1252 otherwise.
TextEncoding DetectTextEncoding(std::string_view bytes);

// Decodes as DetectTextEncoding says; a mark is dropped. Bytes that
// Windows-1252 leaves undefined stand for the code point of the same number.
std::u32string DecodeText(std::string_view bytes);

// Splits at CR LF, LF or a lone CR. A last line without a line end counts;
// a line end at the very end does not start another line.
std::vector<std::u32string_view> SplitLines(std::u32string_view text);

std::string ToUtf8(std::u32string_view text);
std::u32string FromUtf8(std::string_view utf8);  // invalid bytes become U+FFFD

}  // namespace stellpult
