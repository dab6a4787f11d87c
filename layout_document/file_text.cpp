#include "file_text.h"

#include <algorithm>
#include <array>

#include "text_decoding.h"

namespace stellpult {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The reader's own Windows-1252 table, taken from its decoder one byte at a
// time (a lone byte above 0x7F is never UTF-8), so both can never disagree.
const std::array<char32_t, 256>& Windows1252Table() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int byte = 0; byte < 256; ++byte) {
            t[static_cast<std::size_t>(byte)] =
                byte < 0x80 ? static_cast<char32_t>(byte) : DecodeText(std::string(1, static_cast<char>(byte)))[0];
        }
        return t;
    }();
    return table;
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string_view LineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::CrLf:
            return "\r\n";
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::None:
            break;
    }
    return "";
}

FileText SplitFileText(std::string_view bytes) {
    FileText text;
    switch (DetectTextEncoding(bytes)) {
        case TextEncoding::Utf8WithMark:
            text.prefix = kUtf8Mark;
            break;
        case TextEncoding::MarkThenWindows1252:
            text.prefix = kUtf8Mark;
            text.encoding = CharacterBytes::Windows1252;
            break;
        case TextEncoding::Windows1252:
            if (!IsAscii(bytes)) text.encoding = CharacterBytes::Windows1252;
            break;
        case TextEncoding::Utf8:
            break;
    }
    bytes.remove_prefix(text.prefix.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        LineEnd end = bytes[i] == '\n' ? LineEnd::Lf : LineEnd::Cr;
        const std::size_t length = i - start;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            end = LineEnd::CrLf;
            ++i;
        }
        text.lines.push_back({std::string(bytes.substr(start, length)), end});
        start = i + 1;
    }
    if (start < bytes.size()) text.lines.push_back({std::string(bytes.substr(start)), LineEnd::None});
    return text;
}

bool ReadsAsUtf8(std::string_view bytes) {
    switch (DetectTextEncoding(bytes)) {
        case TextEncoding::Utf8:  // only with a sequence beyond ASCII
            return true;
        case TextEncoding::Utf8WithMark:
            return !IsAscii(bytes.substr(kUtf8Mark.size()));
        default:
            return false;
    }
}

std::string JoinFileText(const FileText& text) {
    std::string bytes = text.prefix;
    for (const RawLine& line : text.lines) {
        bytes += line.bytes;
        bytes += LineEndBytes(line.end);
    }
    return bytes;
}

LineEnd UsualLineEnd(const std::vector<RawLine>& lines) {
    constexpr std::array<LineEnd, 3> kEnds = {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr};
    std::array<int, 3> counts{};
    std::array<std::size_t, 3> first{};
    first.fill(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t e = 0; e < kEnds.size(); ++e) {
            if (lines[i].end != kEnds[e]) continue;
            ++counts[e];
            first[e] = std::min(first[e], i);
        }
    }
    std::size_t best = 1;  // LF when no line has an end
    for (std::size_t e = 0; e < kEnds.size(); ++e) {
        if (counts[e] > counts[best] || (counts[e] == counts[best] && counts[e] > 0 && first[e] < first[best])) {
            best = e;
        }
    }
    return kEnds[best];
}

std::u32string DecodeLine(std::string_view bytes, CharacterBytes encoding) {
    if (encoding == CharacterBytes::Utf8) return FromUtf8(bytes);
    const auto& table = Windows1252Table();
    std::u32string text;
    text.reserve(bytes.size());
    for (char c : bytes) text.push_back(table[static_cast<unsigned char>(c)]);
    return text;
}

std::optional<std::string> EncodeLine(std::u32string_view text, CharacterBytes encoding) {
    if (encoding == CharacterBytes::Utf8) {
        // ToUtf8 would turn a surrogate into U+FFFD: refuse it instead.
        if (std::any_of(text.begin(), text.end(),
                        [](char32_t c) { return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF); })) {
            return std::nullopt;
        }
        return ToUtf8(text);
    }
    const auto& table = Windows1252Table();
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        const auto found = std::find(table.begin(), table.end(), c);
        if (found == table.end()) return std::nullopt;
        bytes.push_back(static_cast<char>(found - table.begin()));
    }
    return bytes;
}

}  // namespace stellpult
