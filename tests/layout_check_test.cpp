// The checker's analysis through its --json report: the output map, and
// every warning and note on small layouts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "layout_check.h"
#include "layout_report.h"

namespace stellpult {
namespace {

using json = nlohmann::json;

json Report(const std::string& bytes) { return json::parse(LayoutReportJson(CheckLayout(bytes))); }

// ---- output map ------------------------------------------------------------

struct Driver {
    int bit;
    std::string kind;
    int index;
    std::string role;
};

TEST(OutputMap, NamesEveryDriverOfEveryBit) {
    const json out = Report(
        "bytes 3\n"
        "weiche 5 6 10 5 14 5 14 7 a\n"  // Bit0 sets leg 2, Bit1 leg 1
        "agleis 7 8 2 2 8 2 b\n"
        "freg 9 20 1\n"
        "freg 0 25 1\n"  // base bit 0: no direction bit, speed on 1 to 7
        "weiche 17 0 10 9 14 9 14 11 c\n"
        "agleis 0 17 2 12 8 12 d\n");
    const std::vector<Driver> expected = {
        {1, "throttle", 1, "speed1"},   {7, "throttle", 1, "speed7"},    {5, "turnout", 0, "leg2"},
        {5, "throttle", 1, "speed5"},   {6, "turnout", 0, "leg1"},       {7, "section", 0, "throttle0"},
        {8, "section", 0, "throttle1"}, {9, "throttle", 0, "direction"}, {10, "throttle", 0, "speed1"},
        {16, "throttle", 0, "speed7"},  {17, "turnout", 1, "leg2"},      {17, "section", 1, "throttle1"},
    };
    const json& outputs = out.at("outputs");
    ASSERT_EQ(outputs.size(), 24u);
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].at("bit"), i + 1);
    for (const Driver& d : expected) {
        const json want = {{"kind", d.kind}, {"index", d.index}, {"role", d.role}};
        const json& drivers = outputs[static_cast<std::size_t>(d.bit - 1)].at("drivers");
        EXPECT_NE(std::find(drivers.begin(), drivers.end(), want), drivers.end()) << "bit " << d.bit << ": " << drivers;
    }
    // Turnouts first, then sections, then throttles; nothing else on a bit.
    EXPECT_EQ(outputs[4].at("drivers").size(), 2u);
    EXPECT_EQ(outputs[4].at("drivers")[0].at("kind"), "turnout");
    EXPECT_EQ(outputs[16].at("drivers")[0].at("kind"), "turnout");
    EXPECT_TRUE(outputs[17].at("drivers").empty());
    EXPECT_TRUE(outputs[23].at("drivers").empty());
}

TEST(OutputMap, StopsAtTheBitsThatAreSent) {
    EXPECT_TRUE(Report("bytes 0\nweiche 1 2 3 4 5 6 7 8 a\n").at("outputs").empty());
    EXPECT_EQ(Report("").at("outputs").size(), 64u);  // the default chain
}

// ---- warnings and notes ----------------------------------------------------

struct Expected {
    int line;
    std::string part;  // a piece of the reason
    bool note = false;
};

struct WarningCase {
    const char* name;
    std::string layout;
    std::vector<Expected> expected;  // every warning and note, in order
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class Warns : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warns, AtTheRightLinesAndNoMore) {
    const WarningCase& c = GetParam();
    const json warnings = Report(c.layout).at("warnings");
    ASSERT_EQ(warnings.size(), c.expected.size()) << warnings.dump(1);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        const Expected& e = c.expected[i];
        const std::string reason = warnings[i].at("reason");
        EXPECT_EQ(warnings[i].at("line"), e.line) << reason;
        EXPECT_NE(reason.find(e.part), std::string::npos) << reason;
        EXPECT_EQ(reason.starts_with("Hinweis: "), e.note) << reason;
    }
}

std::string CaseName(const ::testing::TestParamInfo<WarningCase>& info) { return info.param.name; }

// Each layout is clean but for the fault its name says.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Warns,
    ::testing::Values(
        WarningCase{"Clean", "freg 1 1 16\nagleis 9 10 5 12 8 12 a\nweiche 11 12 9 12 11 12 11 10 b\n", {}},
        // The case seen on a real layout: both coils among throttle 0's speed bits.
        WarningCase{"CoilsOnThrottleBits",
                    "freg 1 1 16\nweiche 3 2 9 12 11 12 11 10 a\n",
                    {{2, "Weiche 1 teilt Bits 2 und 3 mit Fahrregler 1 (Zeile 1)"}}},
        WarningCase{"ThrottleOverCoilNamesTheEarlierTurnout",
                    "weiche 3 2 9 12 11 12 11 10 a\nfreg 1 1 16\n",
                    {{2, "Fahrregler 1 teilt Bits 2 und 3 mit Weiche 1 (Zeile 1)"}}},
        WarningCase{"CoilOnSectionFeed",
                    "agleis 5 6 5 12 8 12 a\nweiche 7 6 9 12 11 12 11 10 b\n",
                    {{2, "Bit 6 ist hier Spule Zweig 1, dort an Fahrregler 2"}}},
        WarningCase{"SectionFeedOnThrottleBit",
                    "freg 1 1 16\nagleis 4 9 5 12 8 12 a\n",
                    {{2, "Abschnitt 1 teilt Bit 4 mit Fahrregler 1 (Zeile 1)"}}},
        WarningCase{"TwoSectionsShareAFeed",
                    "agleis 5 6 5 12 8 12 a\nagleis 7 5 15 12 18 12 b\n",
                    {{2, "Abschnitt 2 teilt Bit 5 mit Abschnitt 1 (Zeile 1)"}}},
        WarningCase{"SectionFeedsOnOneBit", "agleis 5 5 5 12 8 12 a\n", {{1, "beide Einspeisungen liegen auf Bit 5"}}},
        WarningCase{"TurnoutCoilsOnOneBit", "weiche 5 5 9 12 11 12 11 10 a\n", {{1, "beide Spulen liegen auf Bit 5"}}},
        WarningCase{"ThrottlesOverlap", "freg 1 1 16\nfreg 5 6 16\n", {{2, "Bits 5, 6, 7 und 8"}}},
        WarningCase{"TurnoutsShareACoilIsANote",
                    "weiche 5 6 9 12 11 12 11 10 a\nweiche 7 6 4 12 2 12 2 10 b\n",
                    {{2, "Weiche 2 teilt Bit 6 mit Weiche 1 (Zeile 1)", true}}},
        // A later record names one partner per bit, a harmful one before a turnout.
        WarningCase{"ManyOnOneBitNameOnePartner",
                    "weiche 5 6 9 12 11 12 11 10 a\nagleis 5 9 5 5 8 5 b\nweiche 5 8 4 12 2 12 2 10 c\n"
                    "weiche 5 7 15 12 17 12 17 10 d\n",
                    {{2, "Abschnitt 1 teilt Bit 5 mit Weiche 1 (Zeile 1)"},
                     {3, "Weiche 2 teilt Bit 5 mit Abschnitt 1 (Zeile 2)"},
                     {4, "Weiche 3 teilt Bit 5 mit Abschnitt 1 (Zeile 2)"}}},
        WarningCase{"BitBeyondTheChain",
                    "bytes 1\nweiche 13 0 9 12 11 12 11 10 a\nfreg 5 1 16\n",
                    {{2, "Bit 13 liegt hinter dem Ende der Kette, bytes 1 (Zeile 1)"}, {3, "Bits 9, 10, 11 und 12"}}},
        WarningCase{"TrackOutsideTheWindow", "gleis 30 12 40 12 0\n", {{1, "Gleis 1: die Linie ragt rechts hinaus"}}},
        WarningCase{"TurnoutOutsideTheWindow",
                    "weiche 1 2 9 30 11 30 11 28 a\n",
                    {{1, "Weiche 1: Zweig 1 liegt ganz au\u00DFerhalb"}}},
        WarningCase{
            "SectionButtonCutByTheTopEdge", "agleis 1 2 5 0 8 0 a\n", {{1, "Abschnitt 1: der Knopf ragt oben hinaus"}}},
        WarningCase{"FrameOutsideTheWindow", "freg 1 30 1\n", {{1, "Fahrregler 1: der Rahmen ragt rechts hinaus"}}},
        WarningCase{"CommandButtonOutsideTheWindow",
                    "skaus 30 1\n",
                    {{1, "\u201EAlles aus\u201C: der Knopf ragt rechts hinaus"}}},
        WarningCase{"TurnoutButtonsOverlap",
                    "weiche 1 2 9 12 11 12 11 10 a\nweiche 3 4 9 12 7 12 7 10 b\n",
                    {{2, "Knopf von Weiche 2 \u00FCberlappt mit Knopf von Weiche 1 (Zeile 1)"}}},
        WarningCase{"ButtonUnderTheDesignAllOff",
                    "weiche 1 2 2 7 4 7 4 5 a\n",
                    {{1, "Knopf von Weiche 1 \u00FCberlappt mit \u201EAlles aus\u201C (Platz aus dem Entwurf)"}}},
        WarningCase{"MovedResetOverAButton",
                    "weiche 1 2 10 5 14 5 14 7 a\nskwei 9 5\n",
                    {{2, "\u201EWeichen nochmal stellen\u201C \u00FCberlappt mit Knopf von Weiche 1 (Zeile 1)"}}},
        WarningCase{"FramesOverlap",
                    "freg 1 1 16\nfreg 9 3 16\n",
                    {{2, "Rahmen von Fahrregler 2 \u00FCberlappt mit Rahmen von Fahrregler 1 (Zeile 1)"}}},
        WarningCase{"ScaleTypoMakesTheWindowTooLarge",
                    "breit 32\nma\u00DFstab 3600\n",
                    {{2, "ma\u00DFstab 3600 macht jede Rastereinheit 240 Bildpunkte gro\u00DF"}}},
        WarningCase{"GridTooWide", "breit 90\n", {{1, "breit 90 ist bei ma\u00DFstab 360 zu breit"}}},
        WarningCase{"GridTooHigh", "hoch 50\n", {{1, "hoch 50 ist bei ma\u00DFstab 360 zu hoch"}}},
        WarningCase{"LineIndentedByABlank",
                    " weiche 1 2 9 12 11 12 11 10 a\n  ' an indented comment is fine\n",
                    {{1, "beginnt mit einem Leerzeichen"}}},
        // The reader's "unknown keyword" about the same line gives way.
        WarningCase{"LineIndentedByATab",
                    "\tweiche 1 2 9 12 11 12 11 10 a\n\t' an indented comment is fine\n",
                    {{1, "beginnt mit einem Tabulator"}}},
        WarningCase{"CommandCharacterAsKey",
                    "weiche 1 2 9 12 11 12 11 10 v\nagleis 3 4 5 12 8 12 +\n",
                    {{1, "die Taste \u201Ev\u201C ist der Befehl"}, {2, "\u201EWeichen nochmal stellen\u201C"}}},
        WarningCase{"TabAndEscAsKeys",
                    "weiche 1 2 9 12 11 12 11 10 \t\nagleis 3 4 5 12 8 12 \x1B\n",
                    {{1, "(Tabulator)"}, {2, "(Esc)"}}},
        WarningCase{"SharedKeyIsANote",
                    "weiche 1 2 9 12 11 12 11 10 a\nagleis 3 4 5 12 8 12 a\n",
                    {{2, "die Taste \u201Ea\u201C hat auch Weiche 1 (Zeile 1)", true}}},
        WarningCase{"MarkBeforeWindows1252",
                    "\xEF\xBB\xBF' Stra\xDF"
                    "e\nma\xDFstab 360\n",
                    {{1, "Byte-Order-Mark"}}},
        WarningCase{"MarkBeforeUtf8IsFine",
                    "\xEF\xBB\xBF' Stra\xC3\x9F"
                    "e\nma\xC3\x9Fstab 360\n",
                    {}}),
    CaseName);

TEST(Warnings, KeepTheReadersOwnAndTheJsonShapeOfAWarning) {
    const json out = Report("weiche 1 2 9 12 11 12 11 10\nWeiche 1 2\n");
    const json& w = out.at("warnings");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], json({{"line", 1},
                          {"text", "weiche 1 2 9 12 11 12 11 10"},
                          {"reason",
                           "zu wenige Felder (8 statt 9): fehlende Zahlen gelten als 0, eine fehlende Taste als "
                           "Leerzeichen"}}));
    EXPECT_EQ(w[1].at("line"), 2);
}

TEST(Warnings, ForAFileListComeWithTheSkippedLinesInLineOrder) {
    const std::vector<Finding> all = EveryFinding(CheckLayout("bytes 99\nweiche 1 2 9 12 11 12 11 10 v\nbytes 40\n"));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].line, 1);
    EXPECT_TRUE(all[0].reason.starts_with("\u00FCbersprungen: Byte-Zahl 99")) << all[0].reason;
    EXPECT_EQ(all[1].line, 2);
    EXPECT_EQ(all[2].line, 3);
}

// ---- the text report ---------------------------------------------------------

TEST(TextReport, NamesTheBitOfEachLegAndCountsFromOne) {
    const std::string text = LayoutReportText(CheckLayout("bytes 1\nweiche 5 6 10 5 14 5 14 7 a\n"));
    EXPECT_NE(text.find("  1 (Zeile 2): Taste \u201Ea\u201C, Bit 6 stellt Zweig 1, Bit 5 stellt Zweig 2"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("     5         1      5  Weiche 1: Spule Zweig 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     6         1      6  Weiche 1: Spule Zweig 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     8         1      8  (frei)"), std::string::npos) << text;
}

TEST(TextReport, ShowsControlBytesEscaped) {
    const std::string text = LayoutReportText(CheckLayout(
        "titel A\x1B[2JB\r\nweiche 1 2 9 12 11 12 11 10 \x07\r\nx\x01y 1\r\nagleis 3 4 5 12 8 12 \xEF\xBB\xBF\r\n"));
    for (char c : text) {
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << "raw byte " << int{c} << " in\n" << text;
    }
    EXPECT_NE(text.find("Titel: \u201EA\\x1B[2JB\u201C"), std::string::npos) << text;
    EXPECT_NE(text.find("Taste \u201E\\x07\u201C"), std::string::npos) << text;
    EXPECT_NE(text.find("Zeile 3: x\\x01y 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\\u{FEFF}"), std::string::npos) << text;  // an invisible mark as a key
}

TEST(TextReport, SaysNoComplaintsDespiteNotes) {
    const std::string text = LayoutReportText(CheckLayout("weiche 1 2 9 12 11 12 11 10 a\nagleis 3 4 5 12 8 12 a\n"));
    EXPECT_NE(text.find("Hinweise"), std::string::npos) << text;
    EXPECT_NE(text.find("Keine Beanstandungen."), std::string::npos) << text;
    EXPECT_EQ(text.find("Zweifelhafte Zeilen"), std::string::npos) << text;
}

}  // namespace
}  // namespace stellpult
