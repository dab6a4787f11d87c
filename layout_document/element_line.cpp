#include "element_line.h"

#include <algorithm>

namespace stellpult {
namespace {

bool IsBlank(char32_t c) { return c == U' '; }

std::u32string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// A text line (titel): the text as the panel shows it, and as written,
// without the comment and the blanks before it.
ElementLine ParseText(std::u32string_view text, std::u32string_view cut, const LineReading& reading) {
    ElementLine line;
    line.kind = reading.values.kind;
    line.shown = reading.values.text;
    const std::size_t start = reading.syntax->word.size() + 1;
    if (cut.size() < start) {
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
    line.tail = text.substr(start + written.size());
    return line;
}

// A route line: the key, x and y, then the parts; empty fields between the
// parts are not kept.
ElementLine ParseRoute(std::u32string_view text, const SplitLine& split, const LineReading& reading) {
    ElementLine line;
    line.kind = ElementKind::Route;
    line.numbers = {reading.values.numbers[0], reading.values.numbers[1]};
    line.key = reading.values.key;
    line.parts = reading.values.parts;
    const std::vector<LayoutField>& fields = split.fields;
    const auto written = [](std::u32string_view field) {
        if (field.ends_with(U'\'')) field.remove_suffix(1);
        return std::u32string(field);
    };
    std::size_t tailStart = fields[0].text.size();
    std::u32string keyText;
    if (fields.size() > 1) {
        keyText = written(fields[1].text);
        tailStart = fields[1].offset + keyText.size();
    }
    for (std::size_t i = 2; i <= 3; ++i) {
        if (i >= fields.size()) {
            line.fieldTexts.push_back(DecimalText(line.numbers[i - 2]));
            continue;
        }
        line.fieldTexts.push_back(written(fields[i].text));
        tailStart = fields[i].offset + line.fieldTexts.back().size();
    }
    line.fieldTexts.push_back(keyText);
    for (std::size_t i = 4; i < fields.size(); ++i) {
        if (fields[i].text.empty() || fields[i].text == U"'") continue;
        line.partTexts.push_back(written(fields[i].text));
        tailStart = fields[i].offset + line.partTexts.back().size();
    }
    line.tail = text.substr(tailStart);
    return line;
}

std::u32string RenderRoute(const ElementLine& line) {
    std::u32string text(SyntaxOf(line.kind).word);
    const std::u32string key = line.fieldTexts.size() > 2 ? line.fieldTexts[2] : std::u32string();
    text += U' ' + key + U' ' + line.fieldTexts[0] + U' ' + line.fieldTexts[1];
    for (const std::u32string& part : line.partTexts) text += U' ' + part;
    return text + line.tail;
}

}  // namespace

ParsedLine ParseLine(std::u32string_view text) {
    const SplitLine split = SplitLayoutLine(text);
    LineReading reading = ReadLayoutLine(split);
    if (!reading.syntax) return OtherLine{};
    if (reading.skipped) return SkippedLine{std::move(*reading.skipped)};
    const KeywordSyntax& syntax = *reading.syntax;
    if (syntax.isText) return ParseText(text, split.fieldText, reading);
    if (syntax.isRoute) return ParseRoute(text, split, reading);

    const auto numbers = static_cast<std::size_t>(syntax.numbers);
    ElementLine line;
    line.kind = syntax.kind;
    line.numbers.assign(reading.values.numbers.begin(),
                        reading.values.numbers.begin() + static_cast<std::ptrdiff_t>(numbers));
    line.key = reading.values.key;
    const std::vector<LayoutField>& fields = split.fields;
    for (std::size_t i = 1; i <= numbers && i <= reading.fieldsRead; ++i) {
        std::u32string_view written = fields[i].text;
        if (written.ends_with(U'\'')) written.remove_suffix(1);
        line.fieldTexts.emplace_back(written);
    }
    std::size_t tailStart = fields[0].text.size();
    if (!line.fieldTexts.empty()) {
        tailStart = fields[line.fieldTexts.size()].offset + line.fieldTexts.back().size();
    }
    const std::size_t keyIndex = numbers + 1;
    if (syntax.hasKey && keyIndex <= reading.fieldsRead) {
        const LayoutField& field = fields[keyIndex];
        const bool apostropheIsKey = line.key == U'\'';
        line.fieldTexts.emplace_back(field.text.empty() || apostropheIsKey ? U"" : field.text.substr(0, 1));
        tailStart = field.offset + line.fieldTexts.back().size();
    }
    line.tail = text.substr(tailStart);
    return line;
}

ElementValues ValuesOf(const ElementLine& line, std::u32string_view text) {
    ElementValues values;
    values.kind = line.kind;
    std::copy(line.numbers.begin(), line.numbers.end(), values.numbers.begin());
    values.key = line.key;
    values.text = line.shown;
    values.parts = line.parts;
    if (const auto comment = CommentText(text)) values.name = NameText(*comment);
    return values;
}

std::u32string RenderLine(const ElementLine& line) {
    std::u32string text(SyntaxOf(line.kind).word);
    if (SyntaxOf(line.kind).isText) {
        if (!line.fieldTexts.empty()) text += U' ' + line.fieldTexts[0];
        return text + line.tail;
    }
    if (SyntaxOf(line.kind).isRoute) return RenderRoute(line);
    const auto numbers = static_cast<std::size_t>(SyntaxOf(line.kind).numbers);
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
    const auto keyField = static_cast<std::size_t>(SyntaxOf(line.kind).numbers);
    if (keyField < line.fieldTexts.size()) line.fieldTexts[keyField] = key == U' ' ? U"" : std::u32string(1, key);
}

void SetParts(ElementLine& line, const std::vector<RoutePart>& parts) {
    std::vector<std::u32string> texts;
    for (const RoutePart& part : parts) {
        const auto kept = std::find(line.parts.begin(), line.parts.end(), part);
        texts.push_back(kept != line.parts.end() ? line.partTexts[static_cast<std::size_t>(kept - line.parts.begin())]
                                                 : RoutePartText(part));
    }
    line.parts = parts;
    line.partTexts = std::move(texts);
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
    const auto comment = CommentText(text);
    if (!comment) return std::nullopt;
    return std::u32string(NameText(*comment));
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
