// A text file as lines of raw bytes: each line keeps its own line end, so a
// file with mixed ends is written back as it came.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stellpult {

enum class LineEnd { None, CrLf, Lf, Cr };  // None: the last line of a file without a final line end

struct RawLine {
    std::string bytes;  // in the file's encoding, without the line end
    LineEnd end = LineEnd::Lf;
    bool operator==(const RawLine&) const = default;
};

// How characters become bytes in this file. Only two encodings are read, so
// only two are written; a byte-order mark is kept as the file's prefix.
enum class CharacterBytes { Utf8, Windows1252 };

struct FileText {
    std::string prefix;  // the UTF-8 byte-order mark, or empty
    CharacterBytes encoding = CharacterBytes::Utf8;
    std::vector<RawLine> lines;
};

// Splits at CR LF, LF or a lone CR, as the layout reader does; the encoding
// is the one the reader decodes the same bytes with. A file of ASCII only
// counts as UTF-8: both read it alike, and UTF-8 is what new text is
// written in then.
FileText SplitFileText(std::string_view bytes);
std::string JoinFileText(const FileText& text);

// True when the reader decodes the bytes as UTF-8 and they hold more than ASCII.
bool ReadsAsUtf8(std::string_view bytes);

std::string_view LineEndBytes(LineEnd end);

// The end most lines have (the first on a tie); LF in a file without any.
LineEnd UsualLineEnd(const std::vector<RawLine>& lines);

std::u32string DecodeLine(std::string_view bytes, CharacterBytes encoding);
// nullopt when a character has no byte in the encoding.
std::optional<std::string> EncodeLine(std::u32string_view text, CharacterBytes encoding);

}  // namespace stellpult
