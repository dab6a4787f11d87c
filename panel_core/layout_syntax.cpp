#include "layout_syntax.h"

#include <algorithm>

#include "text_decoding.h"

namespace stellpult {
namespace {

// Compared exactly and with case. Ranges: fields first..last, low..high.
constexpr std::array<KeywordSyntax, 15> kKeywords = {{
    {.word = U"gleis",
     .kind = ElementKind::Track,
     .numbers = 5,
     .ranges = {{{1, 5, 0, 255, "Wert"}}},
     .capacity = kTrackCapacity},
    {.word = U"agleis",
     .kind = ElementKind::Section,
     .numbers = 6,
     .hasKey = true,
     .ranges = {{{1, 6, 0, 255, "Wert"}}},
     .capacity = kSectionCapacity},
    {.word = U"weiche",
     .kind = ElementKind::Turnout,
     .numbers = 8,
     .hasKey = true,
     .ranges = {{{1, 8, 0, 255, "Wert"}}},
     .capacity = kTurnoutCapacity},
    {.word = U"skaus", .kind = ElementKind::AllOffButton, .numbers = 2, .ranges = {{{1, 2, 0, 255, "Koordinate"}}}},
    {.word = U"skwei", .kind = ElementKind::ResetButton, .numbers = 2, .ranges = {{{1, 2, 0, 255, "Koordinate"}}}},
    // The throttle's eight bits must fit the 256-bit image.
    {.word = U"freg",
     .kind = ElementKind::Throttle,
     .numbers = 3,
     .ranges = {{{1, 3, 0, 255, "Wert"}, {1, 1, 0, 249, "Grundbit"}}},
     .capacity = kThrottleCapacity},
    {.word = U"bytes", .kind = ElementKind::ChainBytes, .numbers = 1, .ranges = {{{1, 1, 0, 32, "Byte-Zahl"}}}},
    {.word = U"ma\u00DFstab", .kind = ElementKind::Scale, .numbers = 1, .ranges = {{{1, 1, 1, 32767, "Ma\u00DFstab"}}}},
    // For keyboards without ß.
    {.word = U"massstab", .kind = ElementKind::Scale, .numbers = 1, .ranges = {{{1, 1, 1, 32767, "Ma\u00DFstab"}}}},
    {.word = U"breit",
     .kind = ElementKind::GridWidth,
     .numbers = 1,
     .ranges = {{{1, 1, 1, 255, "Rastergr\u00F6\u00DFe"}}}},
    {.word = U"hoch",
     .kind = ElementKind::GridHeight,
     .numbers = 1,
     .ranges = {{{1, 1, 1, 255, "Rastergr\u00F6\u00DFe"}}}},
    {.word = U"titel", .kind = ElementKind::Title, .isText = true},
    {.word = U"tabs",
     .kind = ElementKind::Pages,
     .numbers = 1,
     .ranges = {{{1, 1, 1, 1, "Seitenzahl", "tabs nimmt nur den Wert 1: das Fenster hat immer seine zwei Seiten"}}}},
    {.word = U"spulen", .kind = ElementKind::CoilLimit, .numbers = 1, .ranges = {{{1, 1, 1, 255, "Spulenzahl"}}}},
    // Ranges count the numbers from 1, as for the other keywords; the key
    // before them is field 1.
    {.word = U"fahrstrasse",
     .kind = ElementKind::Route,
     .numbers = 2,
     .hasKey = true,
     .ranges = {{{1, 2, 0, 255, "Koordinate"}}},
     .capacity = kRouteCapacity,
     .isRoute = true},
}};

constexpr bool EveryKindHasAKeyword() {
    for (int kind = 0; kind < kElementKindCount; ++kind) {
        if (std::none_of(kKeywords.begin(), kKeywords.end(),
                         [&](const KeywordSyntax& k) { return static_cast<int>(k.kind) == kind; })) {
            return false;
        }
    }
    return true;
}
static_assert(EveryKindHasAKeyword());

std::string Quoted(std::u32string_view text) { return "\u201E" + ToUtf8(text) + "\u201C"; }

bool IsSpaceOrTab(char32_t c) { return c == U' ' || c == U'\t'; }

std::u32string_view Trimmed(std::u32string_view text) {
    while (!text.empty() && IsSpaceOrTab(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrTab(text.back())) text.remove_suffix(1);
    return text;
}

// Blank-like lines and lines that hold only a comment say nothing to the panel.
bool HoldsMoreThanAComment(std::u32string_view line) {
    const std::u32string_view rest = Trimmed(line);
    return !rest.empty() && rest.front() != U'\'';
}

// ASCII and Latin-1 capitals, enough for the keywords and their typos.
char32_t Lower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}

// Edits (insert, delete, replace, swap two neighbours) from one word to the other.
std::size_t EditDistance(std::u32string_view a, std::u32string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The keyword a misspelt word most likely means: the same word in other
// capitals, or one within two edits (one for short keywords).
std::optional<std::u32string_view> Suggestion(std::u32string_view word) {
    if (word.size() > 20) return std::nullopt;
    std::u32string lower(word);
    for (char32_t& c : lower) c = Lower(c);
    std::optional<std::u32string_view> best;
    std::size_t bestDistance = 3;
    for (const KeywordSyntax& k : kKeywords) {
        if (&SyntaxOf(k.kind) != &k) continue;  // suggest the proper spelling
        const std::size_t allowed = k.word.size() >= 5 ? 2 : 1;
        const std::size_t distance = EditDistance(lower, k.word);
        if (distance <= allowed && distance < bestDistance) {
            best = k.word;
            bestDistance = distance;
        }
    }
    return best;
}

// A tab, a blank in front, or a typo.
std::string NoKeywordReason(std::u32string_view keyword) {
    if (keyword.empty()) {
        return "die Zeile beginnt mit einem Leerzeichen: das Schl\u00FCsselwort ist leer, die ganze Zeile wird "
               "\u00FCbergangen";
    }
    if (keyword.starts_with(U'\t')) {
        return "die Zeile beginnt mit einem Tabulator: das Schl\u00FCsselwort wird nicht erkannt, die ganze Zeile "
               "wird \u00FCbergangen";
    }
    if (const std::size_t tab = keyword.find(U'\t'); tab != std::u32string_view::npos) {
        return "zwischen " + Quoted(keyword.substr(0, tab)) + " und " + Quoted(Trimmed(keyword.substr(tab + 1))) +
               " steht ein Tabulator: Felder trennt genau ein Leerzeichen, so wird das Schl\u00FCsselwort nicht "
               "erkannt";
    }
    std::string reason =
        "unbekanntes Schl\u00FCsselwort " + Quoted(keyword) + " (Gro\u00DF- und Kleinschreibung z\u00E4hlen)";
    if (const auto meant = Suggestion(keyword)) reason += "; meinten Sie " + Quoted(*meant) + "?";
    return reason;
}

// Why a number field is not a number, naming the usual slips.
std::string NotANumberReason(std::size_t index, std::u32string_view field, bool lastField) {
    const std::string name = "Feld " + std::to_string(index);
    if (field.empty()) {
        return lastField ? name + " fehlt: die Zeile endet mit einem Leerzeichen"
                         : name + " ist leer: zwei Leerzeichen hintereinander (Felder trennt genau ein Leerzeichen)";
    }
    if (field.find(U'\t') != std::u32string_view::npos) {
        return "in " + name + " (" + Quoted(field) + ") steht ein Tabulator: Felder trennt genau ein Leerzeichen";
    }
    return name + " ist keine Zahl: " + Quoted(field);
}

std::optional<std::string> OutOfRangeReason(const KeywordSyntax& syntax, const ElementValues& values) {
    for (const FieldRange& range : syntax.ranges) {
        if (range.first == 0) continue;
        for (int i = range.first; i <= range.last; ++i) {
            const int v = values.numbers[static_cast<std::size_t>(i - 1)];
            if (v >= range.low && v <= range.high) continue;
            if (range.reason) return range.reason;
            return std::string(range.what) + " " + std::to_string(v) + " in Feld " + std::to_string(i) +
                   " liegt au\u00DFerhalb " + std::to_string(range.low) + " bis " + std::to_string(range.high);
        }
    }
    return std::nullopt;
}

// The numbers and the key, and what is odd about fields the reader reads anyway.
void ReadFields(const std::vector<LayoutField>& fields, LineReading& reading) {
    const KeywordSyntax& syntax = *reading.syntax;
    // Field slots 1..10; what the line leaves out reads as 0 or a blank key.
    const std::size_t present = std::min(fields.size(), kMaxFields) - 1;
    reading.fieldsRead = present;
    const auto numbers = static_cast<std::size_t>(syntax.numbers);
    const std::size_t wanted = numbers + (syntax.hasKey ? 1 : 0);
    for (std::size_t i = 1; i <= numbers && i <= present; ++i) {
        const auto value = ParseLayoutNumber(fields[i].text);
        if (!value) {
            reading.skipped = NotANumberReason(i, fields[i].text, i + 1 == fields.size());
            return;
        }
        reading.values.numbers[i - 1] = static_cast<int>(*value);
    }
    const std::size_t keyIndex = numbers + 1;
    const bool keyPresent = syntax.hasKey && keyIndex <= present;
    const std::u32string_view keyField = keyPresent ? fields[keyIndex].text : std::u32string_view();
    if (!keyField.empty()) reading.values.key = keyField[0];
    if ((reading.skipped = OutOfRangeReason(syntax, reading.values))) return;

    if (present < wanted) {
        reading.doubts.push_back("zu wenige Felder (" + std::to_string(present) + " statt " + std::to_string(wanted) +
                                 "): fehlende Zahlen gelten als 0; ohne Taste ist das Element nur mit der Maus zu bedienen");
    }
    const bool extra =
        std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(std::min(wanted + 1, fields.size())), fields.end(),
                    [](const LayoutField& f) { return !f.text.empty() && f.text != U"'"; });
    if (keyPresent && keyField.empty() && extra) {
        reading.doubts.push_back("zwei Leerzeichen hintereinander vor der Taste: das Tastenfeld ist leer (keine Taste), " +
                                 Quoted(fields[keyIndex + 1].text) + " dahinter wird nicht gelesen");
    } else if (extra) {
        reading.doubts.push_back("\u00FCberz\u00E4hlige Felder werden nicht gelesen");
    }
    // "a'" is a key with a comment right behind it, not a long key.
    if (keyField.size() > 1 && keyField != std::u32string(1, reading.values.key) + U"'") {
        reading.doubts.push_back("die Taste " + Quoted(keyField) + " ist l\u00E4nger als ein Zeichen: nur " +
                                 Quoted(keyField.substr(0, 1)) + " z\u00E4hlt");
    }
}

// The key, the button's place and the parts. The field limit of the other
// keywords does not apply: a route may have up to kRoutePartCapacity parts.
// Empty fields between parts are passed over, and so is the apostrophe that
// starts a comment.
void ReadRouteFields(const std::vector<LayoutField>& fields, LineReading& reading) {
    const std::size_t present = fields.size() - 1;
    reading.fieldsRead = present;
    const std::u32string_view keyField = present >= 1 ? fields[1].text : std::u32string_view();
    if (!keyField.empty()) reading.values.key = keyField[0];
    for (std::size_t i = 2; i <= 3 && i <= present; ++i) {
        const auto value = ParseLayoutNumber(fields[i].text);
        if (!value) {
            reading.skipped = NotANumberReason(i, fields[i].text, i + 1 == fields.size());
            return;
        }
        reading.values.numbers[i - 2] = static_cast<int>(*value);
    }
    // The table's ranges count the numbers; the key before them is field 1.
    for (const FieldRange& range : reading.syntax->ranges) {
        for (int i = range.first; range.first != 0 && i <= range.last; ++i) {
            const int v = reading.values.numbers[static_cast<std::size_t>(i - 1)];
            if (v >= range.low && v <= range.high) continue;
            reading.skipped = std::string(range.what) + " " + std::to_string(v) + " in Feld " + std::to_string(i + 1) +
                              " liegt au\u00DFerhalb " + std::to_string(range.low) + " bis " +
                              std::to_string(range.high);
            return;
        }
    }
    for (std::size_t i = 4; i <= present; ++i) {
        const std::u32string_view text = fields[i].text;
        if (text.empty() || text == U"'") continue;
        const auto part = ParseRoutePart(text);
        if (!part) {
            reading.skipped = "Feld " + std::to_string(i) + " " + Quoted(text) +
                              " ist kein Teil einer Fahrstra\u00DFe: wN=1 oder wN=2 f\u00FCr die N-te Weiche, aN=0, "
                              "aN=1 oder aN=aus f\u00FCr den N-ten Abschnitt";
            reading.values.parts.clear();
            return;
        }
        reading.values.parts.push_back(*part);
    }
    if (reading.values.parts.size() > static_cast<std::size_t>(kRoutePartCapacity)) {
        reading.skipped = std::to_string(reading.values.parts.size()) + " Teile; eine Fahrstra\u00DFe hat h\u00F6chstens " +
                          std::to_string(kRoutePartCapacity);
        reading.values.parts.clear();
        return;
    }
    if (present < 3) {
        reading.doubts.push_back("zu wenige Felder (" + std::to_string(present) +
                                 " statt Taste, x, y und Teile): fehlende Zahlen gelten als 0");
    }
    // "a'" is a key with a comment right behind it, not a long key.
    if (keyField.size() > 1 && keyField != std::u32string(1, reading.values.key) + U"'") {
        reading.doubts.push_back("die Taste " + Quoted(keyField) + " ist l\u00E4nger als ein Zeichen: nur " +
                                 Quoted(keyField.substr(0, 1)) + " z\u00E4hlt");
    }
}

}  // namespace

std::span<const KeywordSyntax> LayoutKeywords() { return kKeywords; }

const KeywordSyntax& SyntaxOf(ElementKind kind) {
    return *std::find_if(kKeywords.begin(), kKeywords.end(), [&](const KeywordSyntax& k) { return k.kind == kind; });
}

bool HasKey(ElementKind kind) { return SyntaxOf(kind).hasKey; }

SplitLine SplitLayoutLine(std::u32string_view line) {
    SplitLine split;
    split.comment = CommentText(line);
    // The apostrophe stays.
    split.fieldText = split.comment ? line.substr(0, line.size() - split.comment->size()) : line;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = split.fieldText.find(U' ', start);
        if (blank == std::u32string_view::npos) {
            split.fields.push_back({start, split.fieldText.substr(start)});
            return split;
        }
        split.fields.push_back({start, split.fieldText.substr(start, blank - start)});
        start = blank + 1;
    }
}

std::optional<std::u32string_view> CommentText(std::u32string_view line) {
    const std::size_t quote = line.find(U'\'');
    if (quote == std::u32string_view::npos) return std::nullopt;
    return line.substr(quote + 1);
}

std::u32string_view NameText(std::u32string_view comment) { return Trimmed(comment); }

LineReading ReadLayoutLine(const SplitLine& line) {
    LineReading reading;
    const std::u32string_view first = line.fields[0].text;
    const auto syntax =
        std::find_if(kKeywords.begin(), kKeywords.end(), [&](const KeywordSyntax& k) { return k.word == first; });
    if (syntax == kKeywords.end()) return reading;
    reading.syntax = &*syntax;
    reading.values.kind = syntax->kind;
    if (line.comment) reading.values.name = NameText(*line.comment);
    if (syntax->isText) {
        reading.values.text = line.fieldText.substr(std::min(syntax->word.size() + 1, line.fieldText.size()));
        return reading;
    }
    if (syntax->isRoute)
        ReadRouteFields(line.fields, reading);
    else
        ReadFields(line.fields, reading);
    return reading;
}

std::optional<std::string> LostLineReason(const SplitLine& line) {
    const std::u32string_view first = line.fields[0].text;
    // An indented comment or a line of tabs is as silent as an empty line.
    if (first == U"'" || !HoldsMoreThanAComment(line.fieldText)) return std::nullopt;
    return NoKeywordReason(first);
}

bool ApplyElement(const ElementValues& values, Layout& layout) {
    const auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(values.numbers[i]); };
    const auto point = [&](std::size_t i) { return GridPoint{u8(i), u8(i + 1)}; };  // numbers i and i + 1
    const auto button = [&] { return TwipPoint{values.numbers[0] * layout.scale, values.numbers[1] * layout.scale}; };
    const std::string name = ToUtf8(values.name);
    const int capacity = SyntaxOf(values.kind).capacity;
    switch (values.kind) {
        case ElementKind::Track:
            if (layout.trackCount >= capacity) return false;
            layout.trackTable[layout.trackCount++] = {point(0), point(2), u8(4), name};
            return true;
        case ElementKind::Section:
            if (layout.sectionCount >= capacity) return false;
            layout.sectionTable[layout.sectionCount++] = {u8(0), u8(1), point(2), point(4), values.key, name};
            return true;
        case ElementKind::Turnout:
            if (layout.turnoutCount >= capacity) return false;
            layout.turnoutTable[layout.turnoutCount++] = {u8(0), u8(1), point(2), point(4), point(6), values.key, name};
            return true;
        case ElementKind::Throttle:
            if (layout.throttleCount >= capacity) return false;
            layout.throttleTable[layout.throttleCount++] = {u8(0), point(1), name};
            return true;
        case ElementKind::AllOffButton:
            layout.allOffButton = button();
            return true;
        case ElementKind::ResetButton:
            layout.resetButton = button();
            return true;
        case ElementKind::ChainBytes:
            layout.bitCount = static_cast<std::int16_t>(values.numbers[0] * 8);
            return true;
        case ElementKind::Scale:
            layout.scale = static_cast<std::int16_t>(values.numbers[0]);
            return true;
        case ElementKind::GridWidth:
            layout.gridWidth = values.numbers[0];
            return true;
        case ElementKind::GridHeight:
            layout.gridHeight = values.numbers[0];
            return true;
        case ElementKind::Title:
            layout.title = ToUtf8(values.text);
            return true;
        case ElementKind::Pages:
            layout.tabCount = values.numbers[0] + 1;
            return true;
        case ElementKind::CoilLimit:
            layout.coilLimit = values.numbers[0];
            return true;
        case ElementKind::Route:
            if (static_cast<int>(layout.routeTable.size()) >= capacity) return false;
            layout.routeTable.push_back({values.key, point(0), values.parts, name});
            return true;
    }
    return false;
}

std::string FullTableReason(const KeywordSyntax& syntax) {
    return "schon " + std::to_string(syntax.capacity) + " " + ToUtf8(syntax.word) +
           "-Zeilen; mehr fasst die Tabelle nicht";
}

std::optional<RoutePart> ParseRoutePart(std::u32string_view text) {
    if (text.ends_with(U'\'')) text.remove_suffix(1);  // a comment right behind the last part
    const std::size_t equals = text.find(U'=');
    if (text.size() < 4 || equals == std::u32string_view::npos || equals < 2 || equals > 4) return std::nullopt;
    RoutePart part;
    if (text[0] == U'w')
        part.kind = RoutePartKind::Turnout;
    else if (text[0] == U'a')
        part.kind = RoutePartKind::Section;
    else
        return std::nullopt;
    for (std::size_t i = 1; i < equals; ++i) {
        if (text[i] < U'0' || text[i] > U'9') return std::nullopt;
        part.number = part.number * 10 + static_cast<int>(text[i] - U'0');
    }
    const std::u32string_view value = text.substr(equals + 1);
    if (part.kind == RoutePartKind::Turnout) {
        if (value == U"1")
            part.leg = TurnoutLeg::Leg1;
        else if (value == U"2")
            part.leg = TurnoutLeg::Leg2;
        else
            return std::nullopt;
    } else {
        if (value == U"0")
            part.feed = SectionFeed::Throttle0;
        else if (value == U"1")
            part.feed = SectionFeed::Throttle1;
        else if (value == U"aus")
            part.feed = SectionFeed::Off;
        else
            return std::nullopt;
    }
    return part;
}

std::u32string RoutePartText(const RoutePart& part) {
    const std::string number = std::to_string(part.number);
    std::u32string text(1, part.kind == RoutePartKind::Turnout ? U'w' : U'a');
    text.append(number.begin(), number.end());
    if (part.kind == RoutePartKind::Turnout) return text + (part.leg == TurnoutLeg::Leg1 ? U"=1" : U"=2");
    return text + (part.feed == SectionFeed::Throttle0   ? U"=0"
                   : part.feed == SectionFeed::Throttle1 ? U"=1"
                                                         : U"=aus");
}

std::optional<long long> ParseLayoutNumber(std::u32string_view field) {
    if (field.ends_with(U'\'')) field.remove_suffix(1);
    bool negative = false;
    if (field.starts_with(U'-')) {
        negative = true;
        field.remove_prefix(1);
    }
    if (field.empty()) return std::nullopt;
    long long value = 0;
    for (char32_t c : field) {
        if (c < U'0' || c > U'9') return std::nullopt;
        value = std::min(value * 10 + static_cast<long long>(c - U'0'), 1'000'000'000LL);
    }
    return negative ? -value : value;
}

}  // namespace stellpult
