// The grammar of a layout file, the one description that the panel's reader
// and the layout document both read lines by: the keywords, the fields each
// one takes and their ranges, how a line splits into fields, why a line is
// skipped or read with doubts, and what a line sets in the panel's tables.
//
// A new keyword: its kind at the end of ElementKind, its row in the keyword
// table and its record in ApplyElement (layout_syntax.cpp). The reader, the
// document, the checker and the tests that compare the two readers take it
// from there.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout_records.h"

namespace stellpult {

// What a line sets, one kind per keyword.
enum class ElementKind {
    Track,         // gleis
    Section,       // agleis
    Turnout,       // weiche
    Throttle,      // freg
    AllOffButton,  // skaus
    ResetButton,   // skwei
    ChainBytes,    // bytes
    Scale,         // maßstab
    GridWidth,     // breit
    GridHeight,    // hoch
    Title,         // titel
    Pages,         // tabs
    CoilLimit,     // spulen
    Route,         // fahrstrasse
};
// A new kind goes last and moves this along.
inline constexpr int kElementKindCount = static_cast<int>(ElementKind::Route) + 1;

// The reader reads at most this many fields, the keyword included.
inline constexpr std::size_t kMaxFields = 11;

// Number fields first..last (counted from 1, the keyword is field 0) must
// hold a value in [low, high]; a field the line leaves out reads as 0.
struct FieldRange {
    int first = 0;  // 0: no range
    int last = 0;
    int low = 0;
    int high = 0;
    const char* what = "";         // what the value is, for the reason (German)
    const char* reason = nullptr;  // said instead of the usual reason
};

struct KeywordSyntax {
    std::u32string_view word;  // compared exactly and with case
    ElementKind kind;
    int numbers = 0;                     // number fields after the keyword
    bool hasKey = false;                 // a one-character key field follows the numbers
    bool isText = false;                 // the rest of the line is one text (titel)
    std::array<FieldRange, 2> ranges{};  // checked in order, once every number was read
    int capacity = 0;                    // lines the panel's table takes; 0 for a setting, where the last line wins
    // fahrstrasse: the key comes first, then the numbers, then any number
    // of parts (route_syntax.h), which the field limit does not cut.
    bool isRoute = false;
};

// Every keyword. A kind's first word is the one new lines are written with;
// a further word for a kind is an alternative spelling.
std::span<const KeywordSyntax> LayoutKeywords();
const KeywordSyntax& SyntaxOf(ElementKind kind);
bool HasKey(ElementKind kind);

struct LayoutField {
    std::size_t offset = 0;  // in the line
    std::u32string_view text;
};

// A line cut as the reader cuts it: the comment starts at the first
// apostrophe, which stays at the end of the fields' text; the rest splits at
// every single blank, so two blanks make an empty field and a tab is no
// separator.
struct SplitLine {
    std::u32string_view fieldText;               // the line up to and with its first apostrophe
    std::optional<std::u32string_view> comment;  // behind the first apostrophe
    std::vector<LayoutField> fields;             // never empty
};
SplitLine SplitLayoutLine(std::u32string_view line);

// What follows the line's first apostrophe; nullopt without one.
std::optional<std::u32string_view> CommentText(std::u32string_view line);
// The text of a line comment without the blanks and tabs around it: an
// element's name.
std::u32string_view NameText(std::u32string_view comment);

// What a keyword line sets.
struct ElementValues {
    ElementKind kind = ElementKind::Track;
    std::array<int, kMaxFields - 1> numbers{};  // the number fields from 0; a field left out reads as 0
    char32_t key = U' ';                        // a missing key reads as a blank
    std::u32string_view text;                   // titel: the title as the panel shows it
    std::u32string_view name;                   // the line comment, see NameText
    std::vector<RoutePart> parts;               // fahrstrasse
};

// A line read by the grammar.
struct LineReading {
    const KeywordSyntax* syntax = nullptr;  // nullptr: the first field is no keyword
    std::optional<std::string> skipped;     // why the keyword's rules refuse the line (German)
    std::vector<std::string> doubts;        // a line read anyway, with what is odd about it (German)
    ElementValues values;                   // when syntax is set and nothing skipped the line
    std::size_t fieldsRead = 0;             // fields after the keyword the reader looks at
};
LineReading ReadLayoutLine(const SplitLine& line);

// Why a line that starts with no keyword is lost, said as its writer would
// look for it (German); nullopt for empty, blank and comment lines, which
// say nothing.
std::optional<std::string> LostLineReason(const SplitLine& line);

// Writes what a line sets into the tables and settings. False, changing
// nothing, when the line's table is full.
bool ApplyElement(const ElementValues& values, Layout& layout);
// Why a full table takes no further line (German).
std::string FullTableReason(const KeywordSyntax& syntax);

// A route part as written, "w3=2" or "a1=aus"; nullopt when the text is
// none. The element number is not checked against the file here.
std::optional<RoutePart> ParseRoutePart(std::u32string_view text);
// The part as a new line writes it.
std::u32string RoutePartText(const RoutePart& part);

// A number field as the reader reads it: an optional minus sign and ASCII
// digits, nothing else, except one apostrophe right behind the digits (what
// the comment cut leaves of "0'x"); large values stop growing far beyond
// every range.
std::optional<long long> ParseLayoutNumber(std::u32string_view field);

}  // namespace stellpult
