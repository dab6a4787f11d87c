#include "layout_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "text_decoding.h"

namespace stellpult {
namespace {

constexpr std::size_t kMaxFields = 11;

enum class Keyword { Gleis, Agleis, Weiche, Skaus, Skwei, Freg, Bytes, Massstab, Breit, Hoch, Titel, Tabs, Spulen };

struct KeywordInfo {
    std::u32string_view word;
    Keyword keyword;
    int numbers;  // number fields after the keyword
    bool hasKey;  // a key field follows the numbers
};

// Compared exactly and with case, in this order.
constexpr std::array<KeywordInfo, 14> kKeywords = {{
    {U"gleis", Keyword::Gleis, 5, false},
    {U"agleis", Keyword::Agleis, 6, true},
    {U"weiche", Keyword::Weiche, 8, true},
    {U"skaus", Keyword::Skaus, 2, false},
    {U"skwei", Keyword::Skwei, 2, false},
    {U"freg", Keyword::Freg, 3, false},
    {U"bytes", Keyword::Bytes, 1, false},
    {U"ma\u00DFstab", Keyword::Massstab, 1, false},
    {U"massstab", Keyword::Massstab, 1, false},  // for keyboards without ß
    {U"breit", Keyword::Breit, 1, false},
    {U"hoch", Keyword::Hoch, 1, false},
    {U"titel", Keyword::Titel, 0, false},
    {U"tabs", Keyword::Tabs, 1, false},
    {U"spulen", Keyword::Spulen, 1, false},
}};

std::vector<std::u32string_view> SplitFields(std::u32string_view line) {
    std::vector<std::u32string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(U' ', start);
        if (blank == std::u32string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
}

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
    for (const KeywordInfo& k : kKeywords) {
        if (k.word == U"massstab") continue;  // suggest the proper spelling
        const std::size_t allowed = k.word.size() >= 5 ? 2 : 1;
        const std::size_t distance = EditDistance(lower, k.word);
        if (distance <= allowed && distance < bestDistance) {
            best = k.word;
            bestDistance = distance;
        }
    }
    return best;
}

// Why a line whose first field is no keyword is lost, said as the writer
// would look for it: a tab, a blank in front, or a typo.
std::string LostLineReason(std::u32string_view keyword) {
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

class LineReader {
public:
    LineReader(Layout& layout, LayoutDiagnostics* diagnostics) : layout_(layout), diagnostics_(diagnostics) {}

    void Read(int number, std::u32string_view raw) {
        number_ = number;
        raw_ = raw;
        std::u32string_view line = raw;
        comment_ = {};
        if (const std::size_t quote = line.find(U'\''); quote != std::u32string_view::npos) {
            comment_ = line.substr(quote + 1);
            line = line.substr(0, quote + 1);  // the apostrophe stays
        }
        const std::vector<std::u32string_view> fields = SplitFields(line);
        if (fields[0].empty() || fields[0] == U"'") {
            if (fields[0].empty() && HoldsMoreThanAComment(line)) {
                Skip(
                    "die Zeile beginnt mit einem Leerzeichen: das Schl\u00FCsselwort ist leer, die ganze Zeile wird "
                    "\u00FCbergangen");
            }
            return;
        }

        const auto info =
            std::find_if(kKeywords.begin(), kKeywords.end(), [&](const KeywordInfo& k) { return k.word == fields[0]; });
        if (info == kKeywords.end()) {
            // An indented comment or a line of tabs is as silent as an empty line.
            if (HoldsMoreThanAComment(line)) Skip(LostLineReason(fields[0]));
            return;
        }
        if (info->keyword == Keyword::Titel) {
            layout_.title = ToUtf8(line.substr(std::min<std::size_t>(6, line.size())));
            return;
        }
        ReadFields(*info, fields);
    }

    // A link may name a section whose line comes later, so links are checked
    // once the whole file was read.
    void CheckLinks() {
        const std::span<const TrackRecord> tracks = layout_.tracks();
        const std::size_t sections = layout_.sections().size();
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const int link = tracks[i].feedingSection;
            if (link > static_cast<int>(sections)) {
                number_ = trackLines_[i].first;
                raw_ = trackLines_[i].second;
                Warn("Abschnitt " + std::to_string(link) + " gibt es nicht (nur " + std::to_string(sections) +
                     " agleis-Zeilen); das Gleis bleibt grau");
            }
        }
    }

private:
    void ReadFields(const KeywordInfo& info, const std::vector<std::u32string_view>& fields) {
        // Field slots 1..10; what the line leaves out reads as 0 or a blank key.
        const std::size_t present = std::min(fields.size(), kMaxFields) - 1;
        const std::size_t wanted = static_cast<std::size_t>(info.numbers) + (info.hasKey ? 1 : 0);
        std::array<long long, kMaxFields> n{};
        for (std::size_t i = 1; i <= static_cast<std::size_t>(info.numbers); ++i) {
            if (i > present) break;
            const auto value = ParseLayoutNumber(fields[i]);
            if (!value) {
                Skip(NotANumberReason(i, fields[i], i + 1 == fields.size()));
                return;
            }
            n[i] = *value;
        }
        char32_t key = U' ';
        const std::size_t keyIndex = static_cast<std::size_t>(info.numbers) + 1;
        if (info.hasKey && keyIndex <= present && !fields[keyIndex].empty()) key = fields[keyIndex][0];

        if (!Applies(info, n)) return;
        if (present < wanted) {
            Warn("zu wenige Felder (" + std::to_string(present) + " statt " + std::to_string(wanted) +
                 "): fehlende Zahlen gelten als 0; ohne Taste ist das Element nur mit der Maus zu bedienen");
        }
        const bool extra =
            std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(std::min(wanted + 1, fields.size())), fields.end(),
                        [](std::u32string_view f) { return !f.empty() && f != U"'"; });
        const bool keyPresent = info.hasKey && keyIndex <= present;
        if (keyPresent && fields[keyIndex].empty() && extra) {
            Warn("zwei Leerzeichen hintereinander vor der Taste: das Tastenfeld ist leer (keine Taste), " +
                 Quoted(fields[keyIndex + 1]) + " dahinter wird nicht gelesen");
        } else if (extra) {
            Warn("\u00FCberz\u00E4hlige Felder werden nicht gelesen");
        }
        // "a'" is a key with a comment right behind it, not a long key.
        if (keyPresent && fields[keyIndex].size() > 1 && fields[keyIndex] != std::u32string(1, key) + U"'") {
            Warn("die Taste " + Quoted(fields[keyIndex]) + " ist l\u00E4nger als ein Zeichen: nur " +
                 Quoted(fields[keyIndex].substr(0, 1)) + " z\u00E4hlt");
        }
        Apply(info, n, key);
    }

    // Range and capacity checks; false when the line is skipped.
    bool Applies(const KeywordInfo& info, const std::array<long long, kMaxFields>& n) {
        const auto inRange = [&](long long lo, long long hi, int first, int last, const char* what) {
            for (int i = first; i <= last; ++i) {
                const long long v = n[static_cast<std::size_t>(i)];
                if (v < lo || v > hi) {
                    Skip(std::string(what) + " " + std::to_string(v) + " in Feld " + std::to_string(i) +
                         " liegt au\u00DFerhalb " + std::to_string(lo) + " bis " + std::to_string(hi));
                    return false;
                }
            }
            return true;
        };
        const auto room = [&](int count, int capacity, const char* word) {
            if (count < capacity) return true;
            Skip("schon " + std::to_string(capacity) + " " + word + "-Zeilen; mehr fasst die Tabelle nicht");
            return false;
        };
        switch (info.keyword) {
            case Keyword::Gleis:
                return inRange(0, 255, 1, 5, "Wert") && room(layout_.trackCount, kTrackCapacity, "gleis");
            case Keyword::Agleis:
                return inRange(0, 255, 1, 6, "Wert") && room(layout_.sectionCount, kSectionCapacity, "agleis");
            case Keyword::Weiche:
                return inRange(0, 255, 1, 8, "Wert") && room(layout_.turnoutCount, kTurnoutCapacity, "weiche");
            case Keyword::Skaus:
            case Keyword::Skwei:
                return inRange(0, 255, 1, 2, "Koordinate");
            case Keyword::Freg:
                return inRange(0, 255, 1, 3, "Wert") && inRange(0, 249, 1, 1, "Grundbit") &&
                       room(layout_.throttleCount, kThrottleCapacity, "freg");
            case Keyword::Bytes:
                return inRange(0, 32, 1, 1, "Byte-Zahl");
            case Keyword::Massstab:
                return inRange(1, 32767, 1, 1, "Ma\u00DFstab");
            case Keyword::Breit:
            case Keyword::Hoch:
                return inRange(1, 255, 1, 1, "Rastergr\u00F6\u00DFe");
            case Keyword::Tabs:
                if (n[1] != 1) {
                    Skip("tabs nimmt nur den Wert 1: das Fenster hat immer seine zwei Seiten");
                    return false;
                }
                return true;
            case Keyword::Titel:
                return true;
            case Keyword::Spulen:
                return inRange(1, 255, 1, 1, "Spulenzahl");
        }
        return false;
    }

    void Apply(const KeywordInfo& info, const std::array<long long, kMaxFields>& n, char32_t key) {
        const auto u8 = [&](int i) { return static_cast<std::uint8_t>(n[static_cast<std::size_t>(i)]); };
        const auto point = [&](int i) { return GridPoint{u8(i), u8(i + 1)}; };  // fields i and i + 1
        const auto button = [&] {
            return TwipPoint{static_cast<int>(n[1]) * layout_.scale, static_cast<int>(n[2]) * layout_.scale};
        };
        switch (info.keyword) {
            case Keyword::Gleis: {
                TrackRecord& r = layout_.trackTable[layout_.trackCount++];
                r = {point(1), point(3), u8(5), Name()};
                if (diagnostics_) trackLines_.emplace_back(number_, std::u32string(raw_));
                break;
            }
            case Keyword::Agleis: {
                SectionRecord& r = layout_.sectionTable[layout_.sectionCount++];
                r = {u8(1), u8(2), point(3), point(5), key, Name()};
                break;
            }
            case Keyword::Weiche: {
                TurnoutRecord& r = layout_.turnoutTable[layout_.turnoutCount++];
                r = {u8(1), u8(2), point(3), point(5), point(7), key, Name()};
                break;
            }
            case Keyword::Skaus:
                layout_.allOffButton = button();
                break;
            case Keyword::Skwei:
                layout_.resetButton = button();
                break;
            case Keyword::Freg: {
                ThrottleRecord& r = layout_.throttleTable[layout_.throttleCount++];
                r = {u8(1), point(2), Name()};
                break;
            }
            case Keyword::Bytes:
                layout_.bitCount = static_cast<std::int16_t>(n[1] * 8);
                break;
            case Keyword::Massstab:
                layout_.scale = static_cast<std::int16_t>(n[1]);
                break;
            case Keyword::Breit:
                layout_.gridWidth = static_cast<int>(n[1]);
                break;
            case Keyword::Hoch:
                layout_.gridHeight = static_cast<int>(n[1]);
                break;
            case Keyword::Tabs:
                layout_.tabCount = static_cast<int>(n[1]) + 1;
                break;
            case Keyword::Spulen:
                layout_.coilLimit = static_cast<int>(n[1]);
                break;
            case Keyword::Titel:
                break;
        }
    }

    // An element's own name is the comment on its line.
    std::string Name() const { return ToUtf8(Trimmed(comment_)); }

    void Note(std::vector<LineNote> LayoutDiagnostics::*list, std::string reason) {
        if (diagnostics_) (diagnostics_->*list).push_back({number_, ToUtf8(raw_), std::move(reason)});
    }
    void Skip(std::string reason) { Note(&LayoutDiagnostics::skipped, std::move(reason)); }
    void Warn(std::string reason) { Note(&LayoutDiagnostics::warnings, std::move(reason)); }

    Layout& layout_;
    LayoutDiagnostics* diagnostics_;
    int number_ = 0;
    std::u32string_view raw_;
    std::u32string_view comment_;                             // behind the line's first apostrophe
    std::vector<std::pair<int, std::u32string>> trackLines_;  // for the link check
};

}  // namespace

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

void ReadLayoutText(std::string_view bytes, Layout& layout, LayoutDiagnostics* diagnostics) {
    const std::u32string text = DecodeText(bytes);
    LineReader reader(layout, diagnostics);
    int number = 0;
    for (std::u32string_view line : SplitLines(text)) reader.Read(++number, line);
    if (diagnostics) {
        reader.CheckLinks();
        std::stable_sort(diagnostics->warnings.begin(), diagnostics->warnings.end(),
                         [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    }
}

}  // namespace stellpult
