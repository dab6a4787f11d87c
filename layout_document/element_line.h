// One line of a layout file as the panel's reader sees it, together with how
// it is written, so that an edited line can be written again in its own
// style: the values of its fields, each field's text, and everything after
// the last field that was read (spacing, further fields, the comment).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "layout_syntax.h"

namespace stellpult {

struct ElementLine {
    ElementKind kind = ElementKind::Track;
    // The number fields after the keyword, in the line's order; a field the
    // line leaves out reads as 0.
    std::vector<int> numbers;
    char32_t key = U' ';       // sections and turnouts; a missing key reads as a blank
    std::u32string shown;      // titel: the title the panel shows
    std::u32string titleText;  // titel: the title as the user wrote it, without the comment and the blanks before it

    // The fields the reader read, as written: a number without an apostrophe
    // glued to it, a key as its one character (empty when the apostrophe that
    // starts the comment is the key). The title is one field.
    std::vector<std::u32string> fieldTexts;
    std::u32string tail;

    // fahrstrasse: the parts, and each as written. A route line's
    // fieldTexts are its x, y and key, in that order (the line writes the
    // key first).
    std::vector<RoutePart> parts;
    std::vector<std::u32string> partTexts;
};

// The reason (German) why the reader skips a line that starts with a keyword.
struct SkippedLine {
    std::string reason;
};

// Empty lines, comments and unknown words: lines the reader passes over.
struct OtherLine {};

using ParsedLine = std::variant<OtherLine, SkippedLine, ElementLine>;

// Reads one line by the layout file's grammar, as the panel's reader does.
ParsedLine ParseLine(std::u32string_view text);

// What the panel's reader takes from the line.
ElementValues ValuesOf(const ElementLine& line, std::u32string_view text);

// The line with its values written in, each unchanged field as it was.
std::u32string RenderLine(const ElementLine& line);

// Value changes that keep the line's style; RenderLine writes them out.
void SetNumber(ElementLine& line, std::size_t field, int value);  // field from 0 = the first number
void SetKey(ElementLine& line, char32_t key);
void SetTitleText(ElementLine& line, std::u32string_view text);
// A route's parts; a part that stays keeps its text.
void SetParts(ElementLine& line, const std::vector<RoutePart>& parts);

// The text of the line comment without the blanks around it: everything
// after the first apostrophe. nullopt when the line has no apostrophe.
std::optional<std::u32string> CommentOf(std::u32string_view text);
// Replaces the comment of an element line's tail, keeping the spacing
// around it; an empty name removes the comment with the blanks before it.
void SetComment(ElementLine& line, std::u32string_view name);

}  // namespace stellpult
