#include "text_decoding.h"

#include <array>
#include <optional>

namespace stellpult {
namespace {

// 0x80..0x9F in Windows-1252; 0 marks the five undefined bytes.
constexpr std::array<char32_t, 32> kCp1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        const char32_t mapped = kCp1252High[byte - 0x80];
        return mapped != 0 ? mapped : char32_t{byte};
    }
    return char32_t{byte};
}

// Decodes one UTF-8 sequence at bytes[pos]; advances pos. nullopt when the
// bytes there are not a valid, shortest-form sequence.
std::optional<char32_t> NextUtf8(std::string_view bytes, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + static_cast<std::size_t>(extra) >= bytes.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto cont = static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(i)]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cont & 0x3F);
    }
    constexpr std::array<char32_t, 4> kMinimum = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[static_cast<std::size_t>(extra)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool IsUtf8WithMultibyte(std::string_view bytes) {
    bool multibyte = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        if (!NextUtf8(bytes, pos)) return false;
        multibyte = multibyte || pos - start > 1;
    }
    return multibyte;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::u32string DecodeCp1252(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(FromCp1252(static_cast<unsigned char>(c)));
    return out;
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (!NextUtf8(bytes, pos)) return false;
    }
    return true;
}

}  // namespace

std::u32string FromUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (auto cp = NextUtf8(bytes, pos)) {
            out.push_back(*cp);
        } else {
            out.push_back(U'\uFFFD');
            ++pos;
        }
    }
    return out;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) {
        return IsUtf8(bytes.substr(kUtf8Mark.size())) ? TextEncoding::Utf8WithMark : TextEncoding::MarkThenWindows1252;
    }
    return IsUtf8WithMultibyte(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::u32string DecodeText(std::string_view bytes) {
    switch (DetectTextEncoding(bytes)) {
        case TextEncoding::Utf8:
            return FromUtf8(bytes);
        case TextEncoding::Utf8WithMark:
            return FromUtf8(bytes.substr(kUtf8Mark.size()));
        // A mark followed by bytes that are not UTF-8 was put there by mistake.
        case TextEncoding::MarkThenWindows1252:
            return DecodeCp1252(bytes.substr(kUtf8Mark.size()));
        case TextEncoding::Windows1252:
            break;
    }
    return DecodeCp1252(bytes);
}

std::vector<std::u32string_view> SplitLines(std::u32string_view text) {
    std::vector<std::u32string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'\r' && text[i] != U'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace stellpult
