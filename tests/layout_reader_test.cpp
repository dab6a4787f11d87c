#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "layout_reader.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

struct ReadResult {
    Layout layout;
    LayoutDiagnostics notes;
};

ReadResult Read(const std::string& bytes) {
    ReadResult result;
    ReadLayoutText(bytes, result.layout, &result.notes);
    return result;
}

// A record's numbers in the order of its line's fields, and its key: says
// which member each field of the line fills.
struct LineFields {
    std::vector<int> numbers;
    char32_t key = U' ';
    bool operator==(const LineFields&) const = default;
};
LineFields FieldsOf(const TrackRecord& r) { return {{r.from.x, r.from.y, r.to.x, r.to.y, r.feedingSection}}; }
LineFields FieldsOf(const SectionRecord& r) {
    return {{r.throttle0Bit, r.throttle1Bit, r.from.x, r.from.y, r.to.x, r.to.y}, r.key};
}
LineFields FieldsOf(const TurnoutRecord& r) {
    return {{r.leg2Bit, r.leg1Bit, r.tip.x, r.tip.y, r.leg1End.x, r.leg1End.y, r.leg2End.x, r.leg2End.y}, r.key};
}
LineFields FieldsOf(const ThrottleRecord& r) { return {{r.baseBit, r.frame.x, r.frame.y}}; }

// ---- lines that make records -------------------------------------------

struct RecordCase {
    const char* line;
    LineFields expected;
    bool warned;  // read with doubts
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.line; }

class RecordLine : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordLine, MakesTheRecord) {
    const RecordCase& c = GetParam();
    const ReadResult r = Read(c.line);
    const std::string keyword = std::string(c.line).substr(0, std::string(c.line).find(' '));
    std::optional<LineFields> got;
    int count = 0;
    if (keyword == "gleis") count = r.layout.trackCount, got = FieldsOf(r.layout.tracks()[0]);
    if (keyword == "agleis") count = r.layout.sectionCount, got = FieldsOf(r.layout.sections()[0]);
    if (keyword == "weiche") count = r.layout.turnoutCount, got = FieldsOf(r.layout.turnouts()[0]);
    if (keyword == "freg") count = r.layout.throttleCount, got = FieldsOf(r.layout.throttles()[0]);
    ASSERT_EQ(count, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
    EXPECT_TRUE(r.notes.skipped.empty());
    EXPECT_EQ(!r.notes.warnings.empty(), c.warned) << (r.notes.warnings.empty() ? "" : r.notes.warnings[0].reason);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLine,
    ::testing::Values(
        // The lone apostrophe after a blank is a field that nothing reads.
        RecordCase{"gleis 1 2 3 4 0 'main line", LineFields{{1, 2, 3, 4, 0}}, false},
        RecordCase{"agleis 1 2 3 4 5 6 a", LineFields{{1, 2, 3, 4, 5, 6}, U'a'}, false},
        RecordCase{"weiche 1 2 10 5 14 5 14 7 a", LineFields{{1, 2, 10, 5, 14, 5, 14, 7}, U'a'}, false},
        RecordCase{"freg 17 20 1", LineFields{{17, 20, 1}}, false},
        // A comment right behind the key: the key is cut to one character.
        RecordCase{"agleis 1 2 3 4 5 6 a'x", LineFields{{1, 2, 3, 4, 5, 6}, U'a'}, false},
        // A longer key field is cut to its first character, with a warning.
        RecordCase{"agleis 1 2 3 4 5 6 abc", LineFields{{1, 2, 3, 4, 5, 6}, U'a'}, true},
        // A comment right after the last number makes the apostrophe the key.
        RecordCase{"agleis 1 2 3 4 5 6 'x", LineFields{{1, 2, 3, 4, 5, 6}, U'\''}, false},
        // A present but empty key field is the blank.
        RecordCase{"weiche 1 2 3 4 5 6 7 8 ", LineFields{{1, 2, 3, 4, 5, 6, 7, 8}, U' '}, false},
        // A comment right behind a number leaves the number readable.
        RecordCase{"gleis 1 2 3 4 2'feeds", LineFields{{1, 2, 3, 4, 2}}, true},
        RecordCase{"gleis 0 0 255 255 0", LineFields{{0, 0, 255, 255, 0}}, false},
        // Missing fields read as 0 and a blank key, with a warning.
        RecordCase{"gleis 1 2 3 4", LineFields{{1, 2, 3, 4, 0}}, true},
        RecordCase{"agleis 1 2 3 4 5 6", LineFields{{1, 2, 3, 4, 5, 6}, U' '}, true},
        RecordCase{"freg 17", LineFields{{17, 0, 0}}, true},
        // Fields beyond the record are not read.
        RecordCase{"weiche 1 2 3 4 5 6 7 8 k 9 10 11 12", LineFields{{1, 2, 3, 4, 5, 6, 7, 8}, U'k'}, true}));

TEST(ReadLayout, MissingFieldsDoNotInheritAnEarlierLine) {
    const ReadResult r = Read("weiche 1 2 3 4 5 6 7 8 x\nweiche 9 9\n");
    ASSERT_EQ(r.layout.turnoutCount, 2);
    EXPECT_EQ(FieldsOf(r.layout.turnouts()[1]), (LineFields{{9, 9, 0, 0, 0, 0, 0, 0}, U' '}));
}

// ---- lines that are skipped whole -----------------------------------------

class SkippedLine : public ::testing::TestWithParam<const char*> {};

TEST_P(SkippedLine, ChangesNothingAndIsReported) {
    const ReadResult r = Read(GetParam());
    Layout defaults;
    EXPECT_EQ(r.layout.trackCount + r.layout.sectionCount + r.layout.turnoutCount + r.layout.throttleCount, 0);
    EXPECT_EQ(r.layout.bitCount, defaults.bitCount);
    EXPECT_EQ(r.layout.scale, defaults.scale);
    EXPECT_EQ(r.layout.gridWidth, defaults.gridWidth);
    EXPECT_EQ(r.layout.gridHeight, defaults.gridHeight);
    EXPECT_EQ(r.layout.tabCount, defaults.tabCount);
    EXPECT_EQ(r.layout.coilLimit, defaults.coilLimit);
    EXPECT_FALSE(r.layout.allOffButton);
    ASSERT_EQ(r.notes.skipped.size(), 1u);
    EXPECT_EQ(r.notes.skipped[0].line, 1);
    EXPECT_EQ(r.notes.skipped[0].text, ToUtf8(DecodeText(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Lines, SkippedLine,
                         ::testing::Values("gleis 1  2 3 4 5",  // empty field from two blanks
                                           "gleis +5 1 1 1 1", "gleis 1\t2 3 4 5", "gleis 1 2 3 x 0", "gleis - 2 3 4 5",
                                           "gleis 256 0 0 0 0", "agleis -1 0 0 0 0 0 k", "weiche 1 2 3 4 5 6 7 999 k",
                                           "freg 250 1 1", "skaus 256 1", "skwei 1 -1", "bytes 33", "bytes -1",
                                           "ma\xDFstab 0", "ma\xDFstab 32768", "breit 0", "hoch 256", "tabs 0",
                                           "tabs 2", "tabs -1", "bytes 99999999999999999999", "spulen 0",
                                           "spulen 256"));

TEST(ReadLayout, TablesStopAtTheirCapacity) {
    std::string file;
    for (int i = 0; i < 130; ++i) file += "weiche 1 2 3 4 5 6 7 8 w\nagleis 1 2 3 4 5 6 a\n";
    for (int i = 0; i < 257; ++i) file += "gleis 1 2 3 4 0\n";
    for (int i = 0; i < 3; ++i) file += "freg " + std::to_string(i) + " 1 1\n";
    const ReadResult r = Read(file);
    EXPECT_EQ(r.layout.turnoutCount, 128);
    EXPECT_EQ(r.layout.sectionCount, 128);
    EXPECT_EQ(r.layout.trackCount, 255);
    EXPECT_EQ(r.layout.throttleCount, 2);
    EXPECT_EQ(r.layout.throttles()[1].baseBit, 1);
    EXPECT_EQ(r.notes.skipped.size(), 2u + 2u + 2u + 1u);
    EXPECT_EQ(r.notes.skipped[0].line, 257);  // the 129th weiche line
}

// ---- settings -------------------------------------------------------------

TEST(ReadLayout, SettingsRepeatAndTheLastWins) {
    const ReadResult r = Read("bytes 2\nbytes 4\nma\xDFstab 240\nbreit 40\nhoch 20\nhoch 21\ntabs 1\n");
    EXPECT_EQ(r.layout.bitCount, 32);
    EXPECT_EQ(r.layout.scale, 240);
    EXPECT_EQ(r.layout.gridWidth, 40);
    EXPECT_EQ(r.layout.gridHeight, 21);
    EXPECT_EQ(r.layout.tabCount, 2);
    EXPECT_TRUE(r.notes.skipped.empty());
    EXPECT_EQ(Read("bytes 0").layout.bitCount, 0);
    EXPECT_EQ(Read("spulen 4\nspulen 3\n").layout.coilLimit, 3);
}

TEST(ReadLayout, CommandButtonsUseTheScaleInForceAtTheirLine) {
    const ReadResult r = Read("skaus 1 1\nma\xDFstab 240\nskwei 2 3\n");
    EXPECT_EQ(r.layout.allOffButton, (TwipPoint{360, 360}));
    EXPECT_EQ(r.layout.resetButton, (TwipPoint{480, 720}));
    EXPECT_EQ(r.layout.scale, 240);
}

TEST(ReadLayout, TitleTakesTheRawRestOfTheLine) {
    const struct {
        const char* line;
        const char* title;
    } cases[] = {
        {"titel Bahnhof S\xFC"
         "d",
         "Bahnhof S\u00FCd"},
        {"titel  Zwei Blanks", " Zwei Blanks"},
        {"titel Gleis 3 'Kommentar", "Gleis 3 '"},
        {"titel", ""},
        {"titel ", ""},
    };
    for (const auto& c : cases) {
        const ReadResult r = Read(c.line);
        ASSERT_TRUE(r.layout.title) << c.line;
        EXPECT_EQ(*r.layout.title, c.title) << c.line;
    }
}

TEST(ReadLayout, TitleAndButtonsSurviveTheNextLoadsDefaults) {
    Layout layout;
    ReadLayoutText("titel Anlage A\nskaus 1 2\n", layout);
    layout.ApplyDefaults();
    layout.ClearTables();
    ReadLayoutText("gleis 1 1 2 2 0\n", layout);
    EXPECT_EQ(layout.title, "Anlage A");
    EXPECT_EQ(layout.allOffButton, (TwipPoint{360, 720}));
}

// ---- what the panel ignores ------------------------------------------------

TEST(ReadLayout, CommentsEmptyLinesAndUnknownWordsLeaveDefaults) {
    const ReadResult r = Read(
        "' nur Kommentar\n\n   \nGleis 1 2 3 4 0\nweichen 1 2\n gleis 1 2 3 4 0\n'\n\t' einger\xFC"
        "ckt\n");
    EXPECT_EQ(r.layout.trackCount + r.layout.sectionCount + r.layout.turnoutCount + r.layout.throttleCount, 0);
    EXPECT_EQ(r.layout.bitCount, 64);
    EXPECT_FALSE(r.layout.title);
    EXPECT_TRUE(r.notes.warnings.empty());
    // A line that would make an element but is lost counts as skipped; comments
    // and empty lines are silent.
    ASSERT_EQ(r.notes.skipped.size(), 3u);
    EXPECT_EQ(r.notes.skipped[0].line, 4);
    EXPECT_EQ(r.notes.skipped[1].line, 5);
    EXPECT_EQ(r.notes.skipped[2].line, 6);
}

TEST(ReadLayout, ScaleIsReadAlsoWithoutTheSharpS) {
    EXPECT_EQ(Read("massstab 240\n").layout.scale, 240);
    EXPECT_EQ(Read("ma\xDFstab 240\n").layout.scale, 240);
    const ReadResult capital = Read("Massstab 240\n");
    EXPECT_EQ(capital.layout.scale, kDefaultScale);
    ASSERT_EQ(capital.notes.skipped.size(), 1u);
}

// The comment on an element's line is its name; the panel does not need it
// to work, but shows and prints it.
TEST(ReadLayout, LineCommentsNameTheirElements) {
    const ReadResult r = Read(
        "weiche 1 2 3 4 5 6 7 8 a ' Einfahrt West \nagleis 1 2 3 4 5 6 b'Ladegleis\ngleis 1 2 3 4 0 '\n"
        "freg 17 1 1 '\tNebenbahn\t\nagleis 1 2 3 4 5 6 c\n");
    EXPECT_EQ(r.layout.turnouts()[0].name, "Einfahrt West");
    EXPECT_EQ(r.layout.sections()[0].name, "Ladegleis");
    EXPECT_EQ(r.layout.sections()[0].key, U'b');
    EXPECT_EQ(r.layout.tracks()[0].name, "");
    EXPECT_EQ(r.layout.throttles()[0].name, "Nebenbahn");
    EXPECT_EQ(r.layout.sections()[1].name, "");
}

TEST(ReadLayout, LinksMayNameALaterSection) {
    const std::string sections = "agleis 1 2 0 0 1 1 a\nagleis 3 4 0 0 1 1 b\n";
    const ReadResult later = Read("gleis 1 1 2 2 2\n" + sections);
    EXPECT_EQ(later.layout.tracks()[0].feedingSection, 2);
    EXPECT_TRUE(later.notes.warnings.empty());

    const ReadResult missing = Read("gleis 1 1 2 2 3\n" + sections);
    EXPECT_EQ(missing.layout.tracks()[0].feedingSection, 3);  // kept as written, drawn grey
    ASSERT_EQ(missing.notes.warnings.size(), 1u);
    EXPECT_EQ(missing.notes.warnings[0].line, 1);
}

// ---- encodings and line ends ----------------------------------------------

TEST(ReadLayout, ReadsWindowsAndUtf8Files) {
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"Windows-1252, CR LF",
         "ma\xDFstab 240\r\nagleis 1 2 3 4 5 6 \xE4\r\ntitel Stra\xDF"
         "e\r\n"},
        {"UTF-8, LF",
         "ma\xC3\x9Fstab 240\nagleis 1 2 3 4 5 6 \xC3\xA4\ntitel Stra\xC3\x9F"
         "e\n"},
        {"UTF-8 with mark, lone CR",
         "\xEF\xBB\xBFma\xC3\x9Fstab 240\ragleis 1 2 3 4 5 6 \xC3\xA4\rtitel Stra\xC3\x9F"
         "e"},
        // The mark does not make Windows-1252 bytes UTF-8.
        {"UTF-8 mark, then Windows-1252",
         "\xEF\xBB\xBFma\xDFstab 240\r\nagleis 1 2 3 4 5 6 \xE4\r\ntitel Stra\xDF"
         "e\r\n"},
    };
    for (const auto& f : files) {
        const ReadResult r = Read(f.bytes);
        EXPECT_EQ(r.layout.scale, 240) << f.name;
        ASSERT_EQ(r.layout.sectionCount, 1) << f.name;
        EXPECT_EQ(r.layout.sections()[0].key, U'\u00E4') << f.name;
        EXPECT_EQ(r.layout.title,
                  "Stra\u00DF"
                  "e")
            << f.name;
    }
}

TEST(ReadLayout, UndefinedWindowsBytesKeepTheirNumber) {
    const ReadResult r = Read("agleis 1 2 3 4 5 6 \x81\r\nagleis 1 2 3 4 5 6 \x80");
    EXPECT_EQ(r.layout.sections()[0].key, U'\u0081');
    EXPECT_EQ(r.layout.sections()[1].key, U'\u20AC');
}

TEST(ReadLayout, NumbersLinesFromOneWithEveryLineEnd) {
    const ReadResult r = Read("bytes 1\r\nbytes 99\nbytes 98\rbytes 97\r\n\r\nbytes 96");
    ASSERT_EQ(r.notes.skipped.size(), 4u);
    EXPECT_EQ(r.notes.skipped[0].line, 2);
    EXPECT_EQ(r.notes.skipped[1].line, 3);
    EXPECT_EQ(r.notes.skipped[2].line, 4);
    EXPECT_EQ(r.notes.skipped[3].line, 6);  // the last line counts without a line end
}

}  // namespace
}  // namespace stellpult
