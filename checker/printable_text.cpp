#include "printable_text.h"

#include <cstdio>

#include "text_decoding.h"

namespace stellpult {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

bool IsInvisibleFormat(char32_t c) {
    return c == 0xFEFF || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069);
}

}  // namespace

std::string PrintableText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : FromUtf8(utf8)) {
        char escape[16];
        if (IsControl(c)) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
            out += escape;
        } else if (IsInvisibleFormat(c)) {
            std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += ToUtf8(std::u32string_view(&c, 1));
        }
    }
    return out;
}

}  // namespace stellpult
