#include "element_line.h"

#include <algorithm>
#include <array>

#include "layout_reader.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

// The reader reads at most this many fields, the keyword included.
constexpr std::size_t kMaxFields = 11;

struct FieldRange {
    int first, last;  // fields counted from 1
    int low, high;
    const char* what;
};

struct KeywordRule {
    std::u32string_view word;
    ElementKind kind;
    int numbers;
    bool hasKey;
    std::array<FieldRange, 2> ranges;  // checked in order; a range with first 0 is unused
};

// In the order the reader compares them: exactly and with case. A kind's
// first word is the one new lines are written with.
constexpr std::array<KeywordRule, kElementKindCount + 1> kRules = {{
    {U"gleis", ElementKind::Track, 5, false, {{{1, 5, 0, 255, "Wert"}, {}}}},
    {U"agleis", ElementKind::Section, 6, true, {{{1, 6, 0, 255, "Wert"}, {}}}},
    {U"weiche", ElementKind::Turnout, 8, true, {{{1, 8, 0, 255, "Wert"}, {}}}},
    {U"skaus", ElementKind::AllOffButton, 2, false, {{{1, 2, 0, 255, "Koordinate"}, {}}}},
    {U"skwei", ElementKind::ResetButton, 2, false, {{{1, 2, 0, 255, "Koordinate"}, {}}}},
    {U"freg", ElementKind::Throttle, 3, false, {{{1, 3, 0, 255, "Wert"}, {1, 1, 0, 249, "Grundbit"}}}},
    {U"bytes", ElementKind::ChainBytes, 1, false, {{{1, 1, 0, 32, "Byte-Zahl"}, {}}}},
    {U"ma\u00DFstab", ElementKind::Scale, 1, false, {{{1, 1, 1, 32767, "Ma\u00DFstab"}, {}}}},
    {U"breit", ElementKind::GridWidth, 1, false, {{{1, 1, 1, 255, "Rastergr\u00F6\u00DFe"}, {}}}},
    {U"hoch", ElementKind::GridHeight, 1, false, {{{1, 1, 1, 255, "Rastergr\u00F6\u00DFe"}, {}}}},
    {U"titel", ElementKind::Title, 0, false, {}},
    {U"tabs", ElementKind::Pages, 1, false, {{{1, 1, 1, 1, "Seitenzahl"}, {}}}},
    {U"massstab", ElementKind::Scale, 1, false, {{{1, 1, 1, 32767, "Ma\u00DFstab"}, {}}}},  // for keyboards without \u00DF
}};

const KeywordRule& RuleOf(ElementKind kind) {
    return *std::find_if(kRules.begin(), kRules.end(), [&](const KeywordRule& r) { return r.kind == kind; });
}

struct Field {
    std::size_t offset;
    std::u32string_view text;
};

std::vector<Field> SplitFields(std::u32string_view line) {
    std::vector<Field> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(U' ', start);
        if (blank == std::u32string_view::npos) {
            fields.push_back({start, line.substr(start)});
            return fields;
        }
        fields.push_back({start, line.substr(start, blank - start)});
        start = blank + 1;
    }
}

bool IsBlank(char32_t c) { return c == U' '; }

std::u32string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

ElementLine ParseTitle(std::u32string_view text, std::u32string_view cut) {
    ElementLine line;
    line.kind = ElementKind::Title;
    line.shown = cut.substr(std::min<std::size_t>(6, cut.size()));
    if (cut.size() < 6) {
        line.tail = text.substr(cut.size());
        return line;
    }
    std::u32string_view written = line.shown;
    if (cut.ends_with(U'\'')) {  // only the comment's apostrophe can end the cut line
        written.remove_suffix(1);
        while (!written.empty() && IsBlank(written.back())) written.remove_suffix(1);
    }
    line.titleText = written;
    line.fieldTexts.emplace_back(written);
    line.tail = text.substr(6 + written.size());
    return line;
}

}  // namespace

std::u32string_view KeywordOf(ElementKind kind) { return RuleOf(kind).word; }
int NumberCount(ElementKind kind) { return RuleOf(kind).numbers; }
bool HasKey(ElementKind kind) { return RuleOf(kind).hasKey; }

ParsedLine ParseLine(std::u32string_view text) {
    std::u32string_view cut = text;
    if (const std::size_t quote = cut.find(U'\''); quote != std::u32string_view::npos) cut = cut.substr(0, quote + 1);
    const std::vector<Field> fields = SplitFields(cut);
    if (fields[0].text.empty() || fields[0].text == U"'") return OtherLine{};
    const auto rule =
        std::find_if(kRules.begin(), kRules.end(), [&](const KeywordRule& r) { return r.word == fields[0].text; });
    if (rule == kRules.end()) return OtherLine{};
    if (rule->kind == ElementKind::Title) return ParseTitle(text, cut);

    const std::size_t present = std::min(fields.size(), kMaxFields) - 1;
    const auto numbers = static_cast<std::size_t>(rule->numbers);
    ElementLine line;
    line.kind = rule->kind;
    line.numbers.assign(numbers, 0);
    for (std::size_t i = 1; i <= numbers && i <= present; ++i) {
        const auto value = ParseLayoutNumber(fields[i].text);
        if (!value)
            return SkippedLine{"Feld " + std::to_string(i) + " ist keine Zahl: \u201E" + ToUtf8(fields[i].text) +
                               "\u201C"};
        for (const FieldRange& range : rule->ranges) {
            if (range.first == 0 || static_cast<int>(i) < range.first || static_cast<int>(i) > range.last) continue;
            if (*value < range.low || *value > range.high) {
                return SkippedLine{std::string(range.what) + " " + std::to_string(*value) + " in Feld " +
                                   std::to_string(i) + " liegt au\u00DFerhalb " + std::to_string(range.low) + " bis " +
                                   std::to_string(range.high)};
            }
        }
        line.numbers[i - 1] = static_cast<int>(*value);
        std::u32string_view written = fields[i].text;
        if (written.ends_with(U'\'')) written.remove_suffix(1);
        line.fieldTexts.emplace_back(written);
    }
    // A missing field reads as 0, and 0 may be out of range.
    for (const FieldRange& range : rule->ranges) {
        if (range.first == 0) continue;
        for (int i = std::max(range.first, static_cast<int>(present) + 1); i <= range.last; ++i) {
            if (0 < range.low || 0 > range.high) {
                return SkippedLine{std::string(range.what) + " 0 in Feld " + std::to_string(i) +
                                   " liegt au\u00DFerhalb " + std::to_string(range.low) + " bis " +
                                   std::to_string(range.high)};
            }
        }
    }
    std::size_t tailStart = fields[0].text.size();
    if (!line.fieldTexts.empty()) {
        tailStart = fields[line.fieldTexts.size()].offset + line.fieldTexts.back().size();
    }
    const std::size_t keyIndex = numbers + 1;
    if (rule->hasKey && keyIndex <= present) {
        const Field& field = fields[keyIndex];
        if (!field.text.empty()) line.key = field.text[0];
        const bool apostropheIsKey = line.key == U'\'';
        line.fieldTexts.emplace_back(field.text.empty() || apostropheIsKey ? U"" : field.text.substr(0, 1));
        tailStart = field.offset + line.fieldTexts.back().size();
    }
    line.tail = text.substr(tailStart);
    return line;
}

std::u32string RenderLine(const ElementLine& line) {
    std::u32string text(KeywordOf(line.kind));
    if (line.kind == ElementKind::Title) {
        if (!line.fieldTexts.empty()) text += U' ' + line.fieldTexts[0];
        return text + line.tail;
    }
    const auto numbers = static_cast<std::size_t>(NumberCount(line.kind));
    const std::size_t wanted = numbers + (HasKey(line.kind) ? 1 : 0);
    // A field the line left out must be written when a value after it is,
    // or when something follows that would otherwise be read in its place.
    std::size_t written = line.fieldTexts.size();
    for (std::size_t i = written; i < numbers; ++i) {
        if (line.numbers[i] != 0) written = i + 1;
    }
    if (HasKey(line.kind) && line.key != U' ') written = wanted;
    if (!line.tail.empty()) written = wanted;
    for (std::size_t i = 0; i < written; ++i) {
        text += U' ';
        if (i < line.fieldTexts.size()) {
            text += line.fieldTexts[i];
        } else if (i < numbers) {
            text += DecimalText(line.numbers[i]);
        } else if (line.key != U' ') {
            text += line.key;
        }
    }
    // A blank key is an empty field: what follows must not become the key.
    if (HasKey(line.kind) && written == wanted && line.key == U' ' && !line.tail.empty() && !IsBlank(line.tail[0])) {
        text += U' ';
    }
    return text + line.tail;
}

void SetNumber(ElementLine& line, std::size_t field, int value) {
    if (line.numbers[field] == value) return;
    line.numbers[field] = value;
    if (field < line.fieldTexts.size()) line.fieldTexts[field] = DecimalText(value);
}

void SetKey(ElementLine& line, char32_t key) {
    if (line.key == key) return;
    line.key = key;
    const auto keyField = static_cast<std::size_t>(NumberCount(line.kind));
    if (keyField < line.fieldTexts.size()) line.fieldTexts[keyField] = key == U' ' ? U"" : std::u32string(1, key);
}

void SetTitleText(ElementLine& line, std::u32string_view text) {
    line.titleText = text;
    if (line.fieldTexts.empty()) {
        line.fieldTexts.emplace_back(text);
    } else {
        line.fieldTexts[0] = text;
    }
}

std::optional<std::u32string> CommentOf(std::u32string_view text) {
    const std::size_t quote = text.find(U'\'');
    if (quote == std::u32string_view::npos) return std::nullopt;
    // Cut as the panel's reader cuts a name: blanks and tabs around it.
    const auto around = [](char32_t c) { return c == U' ' || c == U'\t'; };
    std::u32string_view comment = text.substr(quote + 1);
    while (!comment.empty() && around(comment.front())) comment.remove_prefix(1);
    while (!comment.empty() && around(comment.back())) comment.remove_suffix(1);
    return std::u32string(comment);
}

void SetComment(ElementLine& line, std::u32string_view name) {
    std::u32string& tail = line.tail;
    const std::size_t quote = tail.find(U'\'');
    if (quote == std::u32string::npos) {
        if (!name.empty()) tail += U" ' " + std::u32string(name);
        return;
    }
    if (name.empty()) {
        std::size_t end = quote;
        while (end > 0 && IsBlank(tail[end - 1])) --end;
        tail.erase(end);
        return;
    }
    std::size_t textStart = quote + 1;
    while (textStart < tail.size() && IsBlank(tail[textStart])) ++textStart;
    std::size_t textEnd = tail.size();
    while (textEnd > textStart && IsBlank(tail[textEnd - 1])) --textEnd;
    tail.replace(textStart, textEnd - textStart, name);
}

}  // namespace stellpult
