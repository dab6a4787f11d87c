// Layout files made of the pieces the grammar has rules for: every keyword
// of the grammar and near misses of it, fields in and out of range, comments
// and every line end. For the comparisons of the panel's reader with the
// layout document, in the tests and in the fuzz target.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_text.h"
#include "layout_syntax.h"
#include "text_decoding.h"

namespace stellpult::testing {

// `pick(n)` chooses one of n pieces, from 0.
template <class Pick>
std::string PiecedLayoutFile(Pick&& pick, int lines, bool windows1252) {
    const auto encoded = [&](std::u32string_view text) {
        return windows1252 ? EncodeLine(text, CharacterBytes::Windows1252).value_or("") : ToUtf8(text);
    };
    const std::string umlaut = encoded(U"\u00FC");
    const std::vector<std::string> fields = {"0",  "1",    "7",   "12",          "255", "256", "-1",  "007", "-0",
                                             "a",  umlaut, "'",   "x'y",         "",    "abc", "\t1", "1'",  "+1",
                                             "32", "249",  "250", "99999999999", "33"};
    // Route parts, good and near misses; a route line takes them after its place.
    const std::vector<std::string> parts = {"w1=2", "w2=1", "a1=0", "a2=1", "a3=aus", "w0=1", "w9=2", "a1=2",
                                            "w1=",  "w=1",  "x1=1", "w1=1'", "a12=aus", "w1=1=1", "W1=2"};
    const std::vector<std::string> comments = {"", "", " ' Name", "'x", "  '  " + umlaut + "ber Blanks  ", " '"};
    const std::vector<std::string> ends = {"\n", "\n", "\r\n", "\r"};
    const auto of = [&](const std::vector<std::string>& from) { return from[pick(from.size())]; };
    const std::span<const KeywordSyntax> keywords = LayoutKeywords();

    std::string file = pick(8) == 0 ? "\xEF\xBB\xBF" : "";
    for (int l = 0; l < lines; ++l) {
        std::string line;
        bool route = false;
        if (const std::size_t k = pick(keywords.size() + 2); k < keywords.size()) {
            route = keywords[k].isRoute;
            std::u32string word(keywords[k].word);
            switch (pick(8)) {
                case 0:  // a capital
                    word[0] = static_cast<char32_t>(word[0] - U'a' + U'A');
                    break;
                case 1:  // an indent
                    word.insert(0, 1, U' ');
                    break;
                case 2:  // two letters swapped
                    std::swap(word[1], word[2]);
                    break;
                default:
                    break;
            }
            line = encoded(word);
        } else {
            line = k == keywords.size() ? "" : "'";
        }
        const std::size_t count = pick(route ? 40 : 13);
        for (std::size_t f = 0; f < count; ++f) {
            line += (pick(12) == 0 ? "  " : " ") + (route && f >= 3 && pick(4) != 0 ? of(parts) : of(fields));
        }
        line += of(comments);
        file += line + (l + 1 == lines && pick(3) == 0 ? "" : of(ends));
    }
    return file;
}

}  // namespace stellpult::testing
