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
        const json& drivers = outputs[static_cast<std::size_t>(d.bit - 1)].at("drivers");
        const auto found = std::find_if(drivers.begin(), drivers.end(), [&](const json& got) {
            return got.at("kind") == d.kind && got.at("index") == d.index && got.at("role") == d.role;
        });
        EXPECT_NE(found, drivers.end()) << "bit " << d.bit << ": " << drivers;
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
        WarningCase{"CleanRoute",
                    "freg 1 1 16\nagleis 9 10 5 12 8 12 a\nweiche 11 12 9 12 11 12 11 10 b\n"
                    "fahrstrasse g 20 4 w1=2 a1=1 'Einfahrt\n",
                    {}},
        // A route is left off the plan for the first problem of any part.
        WarningCase{"RouteNamesAMissingTurnoutAndAMissingSection",
                    "agleis 9 10 5 12 8 12 a\nweiche 11 12 9 12 11 12 11 10 b\nfahrstrasse g 20 4 w1=2 w2=1 a4=0\n",
                    {{3, "Teil \u201Ew2=1\u201C: Weiche 2 gibt es nicht"},
                     {3, "Teil \u201Ea4=0\u201C: Abschnitt 4 gibt es nicht"}}},
        WarningCase{"RouteWithoutAPart",
                    "agleis 9 10 5 12 8 12 a\nfahrstrasse g 20 4 'Leer\n",
                    {{2, "die Fahrstra\u00DFe hat keinen Teil"}}},
        WarningCase{"RouteListsAnElementTwice",
                    "agleis 9 10 5 12 8 12 a\nfahrstrasse g 20 4 a1=0 a1=1\n",
                    {{2, "Teil \u201Ea1=1\u201C: der Abschnitt steht schon einmal"}}},
        WarningCase{"RouteFeedsFromAnUnwiredThrottleBit",
                    "freg 1 1 16\nagleis 9 0 5 12 8 12 a\nfahrstrasse g 20 4 a1=1\n",
                    {{3, "Teil \u201Ea1=1\u201C: Abschnitt 1 hat kein Bit f\u00FCr Fahrregler 1"}}},
        WarningCase{"RouteKeySharedWithATurnout",
                    "agleis 9 10 5 12 8 12 a\nweiche 11 12 9 12 11 12 11 10 b\nfahrstrasse b 20 4 w1=2\n",
                    {{3, "Fahrstra\u00DFe 1: die Taste \u201Eb\u201C hat auch Weiche 1"}}},
        WarningCase{"RouteKeyTakenByACommand",
                    "agleis 9 10 5 12 8 12 a\nfahrstrasse - 20 4 a1=0\n",
                    {{2, "die Taste \u201E-\u201C ist der Befehl \u201EAlles aus\u201C"}}},
        // The case seen on a real layout: both coils among throttle 0's speed bits.
        WarningCase{"CoilsOnThrottleBits",
                    "freg 1 1 16\nweiche 3 2 9 12 11 12 11 10 a\n",
                    {{2, "Weiche 1 teilt Bits 2 und 3 mit Fahrregler 0 (Zeile 1)"}}},
        WarningCase{"ThrottleOverCoilNamesTheEarlierTurnout",
                    "weiche 3 2 9 12 11 12 11 10 a\nfreg 1 1 16\n",
                    {{2, "Fahrregler 0 teilt Bits 2 und 3 mit Weiche 1 (Zeile 1)"}}},
        WarningCase{"CoilOnSectionFeed",
                    "agleis 5 6 5 12 8 12 a\nweiche 7 6 9 12 11 12 11 10 b\n",
                    {{2, "Bit 6 ist hier Spule Zweig 1, dort an Fahrregler 1"}}},
        WarningCase{"SectionFeedOnThrottleBit",
                    "freg 1 1 16\nagleis 4 9 5 12 8 12 a\n",
                    {{2, "Abschnitt 1 teilt Bit 4 mit Fahrregler 0 (Zeile 1)"}}},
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
        WarningCase{"FrameOutsideTheWindow", "freg 1 30 1\n", {{1, "Fahrregler 0: der Rahmen ragt rechts hinaus"}}},
        WarningCase{"CommandButtonOutsideTheWindow",
                    "skaus 30 1\ngleis 4 4 6 4 0\n",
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
                    {{2, "Rahmen von Fahrregler 1 \u00FCberlappt mit Rahmen von Fahrregler 0 (Zeile 1)"}}},
        WarningCase{"ScaleTypoMakesTheWindowTooLarge",
                    "breit 32\nma\u00DFstab 3600\ngleis 1 1 2 1 0\n",
                    {{2, "ma\u00DFstab 3600 macht jede Rastereinheit 240 Bildpunkte gro\u00DF"}}},
        WarningCase{"GridTooWide",
                    "breit 90\ngleis 4 4 6 4 0\n",
                    {{1,
                      "90 \u00D7 25 Rastereinheiten gro\u00DF (hoch 24 und eine f\u00FCr die Reiter), bei ma\u00DFstab "
                      "360 also 2160 \u00D7 600 Bildpunkte"}}},
        WarningCase{"GridTooHigh",
                    "hoch 50\ngleis 4 4 6 4 0\n",
                    {{1, "hoch 50 ist bei ma\u00DFstab 360 zu hoch, h\u00F6chstens hoch 44 passt"}}},
        WarningCase{"GridTooWideSaysWhatFits",
                    "breit 90\ngleis 4 4 6 4 0\n",
                    {{1, "breit 90 ist bei ma\u00DFstab 360 zu breit, h\u00F6chstens breit 80 passt"}}},
        WarningCase{"NoElementsAtAll", "bytes 2\ntitel Leer\n", {{0, "kein einziges Element"}}},
        WarningCase{"TurnoutNotWired",
                    "weiche 0 0 9 12 11 12 11 10 a\n",
                    {{1, "Weiche 1: beide Spulen sind nicht verdrahtet"}}},
        WarningCase{"SectionNotWired",
                    "agleis 0 0 5 12 8 12 a\n",
                    {{1, "Abschnitt 1: beide Einspeisungen sind nicht verdrahtet"}}},
        WarningCase{"OneFeedNotWiredIsFine", "agleis 0 3 5 12 8 12 a\nweiche 0 4 9 12 11 12 11 10 b\n", {}},
        WarningCase{"KeyLongerThanOneCharacter",
                    "agleis 1 2 5 12 8 12 ab\n",
                    {{1, "die Taste \u201Eab\u201C ist l\u00E4nger als ein Zeichen: nur \u201Ea\u201C z\u00E4hlt"}}},
        WarningCase{"KeyWithACommentBehindIsFine", "agleis 1 2 5 12 8 12 a'Bahnhof\n", {}},
        WarningCase{"TwoBlanksBeforeTheKey",
                    "agleis 1 2 5 12 8 12  a\n",
                    {{1, "zwei Leerzeichen hintereinander vor der Taste"}, {1, "Abschnitt 1: keine Taste"}}},
        // The space bar operates nothing: an empty key field is reported at its line.
        WarningCase{"EmptyKeyField",
                    "agleis 1 2 5 12 8 12 a\nweiche 3 4 9 12 11 12 11 10 \n",
                    {{2, "Weiche 1: keine Taste (das Tastenfeld ist leer oder fehlt)"}}},
        WarningCase{
            "TrackWithoutLength", "gleis 5 5 5 5 0\n", {{1, "Gleis 1: Anfang und Ende liegen beide bei (5,5)"}}},
        WarningCase{"SectionWithoutLength",
                    "agleis 1 2 5 12 5 12 a\n",
                    {{1, "Abschnitt 1: Anfang und Ende liegen beide bei (5,12)"}}},
        WarningCase{"LegWithoutLength",
                    "weiche 1 2 9 12 9 12 11 10 a\n",
                    {{1, "Weiche 1: Zweig 1 endet an der Spitze (9,12)"}}},
        WarningCase{
            "LegsEndAtOnePoint", "weiche 1 2 9 12 11 12 11 12 a\n", {{1, "Weiche 1: beide Zweige enden bei (11,12)"}}},
        // Said once at the bytes line, not once per element.
        // A track that meets the plan at one end only leads into a gap.
        WarningCase{"TrackLeadsNowhere",
                    "agleis 1 2 5 12 8 12 a\ngleis 8 12 10 12 1\ngleis 4 10 5 12 1\n",
                    {{2, "Gleis 1: lose Enden: das Ende (10,12) trifft auf kein Gleis"},
                     {3, "Gleis 2: lose Enden: der Anfang (4,10)"}}},
        WarningCase{"TrackRunsOffAtTheEdge", "agleis 1 2 5 12 8 12 a\ngleis 8 12 31 12 1\ngleis 1 12 5 12 1\n", {}},
        WarningCase{"BufferStopNamedSo", "agleis 1 2 5 12 8 12 a\ngleis 8 12 10 12 1 ' Prellbock\n", {}},
        WarningCase{"TrackEndsOnTheMiddleOfASection",
                    "agleis 1 2 5 12 9 12 a\nweiche 3 4 7 14 9 14 9 16 b\ngleis 7 12 7 14 0\n",
                    {}},
        WarningCase{"NoBytesOnce",
                    "bytes 0\nweiche 1 2 9 12 11 12 11 10 a\nagleis 3 4 5 12 8 12 b\nfreg 5 20 1\n",
                    {{1, "bytes 0: das Stellpult sendet kein einziges Bit"}}},
        // One rule for the right and the bottom edge: on the edge is cut off.
        WarningCase{"InsideBothEdges", "gleis 0 23 31 23 0\ngleis 31 0 31 22 0\n", {}},
        WarningCase{"OnTheRightEdge",
                    "gleis 32 1 32 5 0\n",
                    {{1,
                      "Gleis 1: die Linie liegt ganz au\u00DFerhalb; das Fenster zeigt x von 0 bis 31,9 und y von 0 "
                      "bis 23,6 (breit 32, hoch 24, ma\u00DFstab 360; 11490 \u00D7 8520 Twips)"}}},
        WarningCase{"OnTheBottomEdge",
                    "gleis 1 24 5 24 0\n",
                    {{1, "Gleis 1: die Linie liegt ganz au\u00DFerhalb; das Fenster zeigt x von 0 bis 31,9"}}},
        WarningCase{"EdgesInGridUnitsAtAnotherScale",
                    "ma\u00DFstab 240\nbreit 40\nhoch 30\ngleis 1 1 1 40 0\n",
                    {{4, "ragt unten hinaus; das Fenster zeigt x von 0 bis 39,8 und y von 0 bis 29"}}},
        // The element's own name from its line comment, wherever it is named.
        WarningCase{
            "NamesFromLineComments",
            "weiche 5 6 9 12 11 12 11 10 a ' Einfahrt West\nagleis 5 7 5 5 8 5 b 'Ladegleis\n",
            {{2, "Abschnitt 1 \u201ELadegleis\u201C teilt Bit 5 mit Weiche 1 \u201EEinfahrt West\u201C (Zeile 1)"}}},
        WarningCase{"CommandCharacterAsKey",
                    "weiche 1 2 9 12 11 12 11 10 v\nagleis 3 4 5 12 8 12 +\n",
                    {{1, "die Taste \u201Ev\u201C ist der Befehl"}, {2, "\u201EWeichen nochmal stellen\u201C"}}},
        WarningCase{"TabAndEscAsKeys",
                    "weiche 1 2 9 12 11 12 11 10 \t\nagleis 3 4 5 12 8 12 \x1B\n",
                    {{1, "(Tabulator)"}, {2, "(Esc)"}}},
        WarningCase{"SharedKeyIsAWarning",
                    "weiche 1 2 9 12 11 12 11 10 a\nagleis 3 4 5 12 8 12 a\n",
                    {{2, "die Taste \u201Ea\u201C hat auch Weiche 1 (Zeile 1)"}}},
        WarningCase{"MarkBeforeWindows1252",
                    "\xEF\xBB\xBF' Stra\xDF"
                    "e\nma\xDFstab 360\ngleis 1 1 2 1 0\n",
                    {{1, "Byte-Order-Mark"}}},
        WarningCase{"CoilLimitKeptIsClean",
                    "spulen 1\nweiche 5 6 9 12 11 12 11 10 a\nweiche 7 8 4 12 2 12 2 10 b\n",
                    {}},
        // Three coils on bit 6: a throw energises them all whatever the limit.
        WarningCase{"CoilsOnOneBitBeyondTheLimit",
                    "spulen 2\nweiche 5 6 9 12 11 12 11 10 a\nweiche 7 6 4 12 2 12 2 10 b\n"
                    "weiche 9 6 15 12 17 12 17 10 c\n",
                    {{2, "Weiche 1: Bit 6 schaltet 3 Spulen zugleich, spulen erlaubt 2 auf einmal"},
                     {3, "Weiche 2 teilt Bit 6 mit Weiche 1 (Zeile 2)", true},
                     {3, "Weiche 2: Bit 6 schaltet 3 Spulen"},
                     {4, "Weiche 3 teilt Bit 6 mit Weiche 1 (Zeile 2)", true},
                     {4, "Weiche 3: Bit 6 schaltet 3 Spulen"}}},
        WarningCase{"KeyThrowsMoreThanTheLimit",
                    "spulen 1\nweiche 5 6 9 12 11 12 11 10 a\nweiche 7 8 4 12 2 12 2 10 a\n",
                    {{3, "die Taste \u201Ea\u201C hat auch Weiche 1 (Zeile 2)"},
                     {3, "die Taste \u201Ea\u201C stellt 2 Weichen zugleich, spulen erlaubt 1 auf einmal"}}},
        WarningCase{"MarkBeforeUtf8IsFine",
                    "\xEF\xBB\xBF' Stra\xC3\x9F"
                    "e\nma\xC3\x9Fstab 360\ngleis 1 1 2 1 0\n",
                    {}}),
    CaseName);

// ---- lines the panel does not use ---------------------------------------------

struct LostLineCase {
    const char* name;
    std::string line;
    std::string reason;  // a piece of the reason; empty: the line is not lost
};

void PrintTo(const LostLineCase& c, std::ostream* os) { *os << c.name; }

class LostLine : public ::testing::TestWithParam<LostLineCase> {};

// A lost line is skipped, which makes the exit status 1, and says its cause.
TEST_P(LostLine, IsSkippedWithItsCause) {
    const LostLineCase& c = GetParam();
    const json out = Report("gleis 1 1 2 1 0\n" + c.line + "\n");
    const json& skipped = out.at("skipped");
    if (c.reason.empty()) {
        EXPECT_TRUE(skipped.empty()) << skipped.dump(1);
        EXPECT_TRUE(out.at("warnings").empty()) << out.at("warnings").dump(1);
        return;
    }
    ASSERT_EQ(skipped.size(), 1u) << out.dump(1);
    EXPECT_EQ(skipped[0].at("line"), 2);
    const std::string reason = skipped[0].at("reason");
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_TRUE(out.at("warnings").empty()) << "said twice: " << out.at("warnings").dump(1);
}

std::string LostLineName(const ::testing::TestParamInfo<LostLineCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Lines, LostLine,
    ::testing::Values(
        LostLineCase{
            "Typo", "wieche 1 2 9 12 11 12 11 10 a",
            "\u201Ewieche\u201C (Gro\u00DF- und Kleinschreibung z\u00E4hlen); meinten Sie \u201Eweiche\u201C?"},
        LostLineCase{"Capital", "Weiche 1 2 9 12 11 12 11 10 a", "meinten Sie \u201Eweiche\u201C?"},
        LostLineCase{"ScaleMisspelt", "masstab 240", "meinten Sie \u201Ema\u00DFstab\u201C?"},
        LostLineCase{"ShortKeywordTypo", "hich 20", "meinten Sie \u201Ehoch\u201C?"},
        LostLineCase{"NoLikelyKeyword", "Bahnhof Nord",
                     "unbekanntes Schl\u00FCsselwort \u201EBahnhof\u201C (Gro\u00DF- und Kleinschreibung z\u00E4hlen)"},
        LostLineCase{"TabAfterTheKeyword", "agleis\t19 20 1 1 2 2 c",
                     "zwischen \u201Eagleis\u201C und \u201E19\u201C steht ein Tabulator"},
        LostLineCase{"TabBetweenNumbers", "agleis 19\t20 1 1 2 2 c",
                     "in Feld 1 (\u201E19\t20\u201C) steht ein Tabulator"},
        LostLineCase{"TwoBlanks", "agleis 19  20 1 1 2 2 c", "Feld 2 ist leer: zwei Leerzeichen hintereinander"},
        LostLineCase{"BlankAtTheEnd", "gleis 1 2 3 4 ", "Feld 5 fehlt: die Zeile endet mit einem Leerzeichen"},
        LostLineCase{"IndentedByABlank", " weiche 1 2 9 12 11 12 11 10 a", "beginnt mit einem Leerzeichen"},
        LostLineCase{"IndentedByATab", "\tweiche 1 2 9 12 11 12 11 10 a", "beginnt mit einem Tabulator"},
        LostLineCase{"NumberWithText", "gleis 1 2 3 x 0", "Feld 4 ist keine Zahl: \u201Ex\u201C"},
        // What the panel passes over harmlessly stays silent.
        LostLineCase{"IndentedComment", "  ' a comment", ""}, LostLineCase{"TabIndentedComment", "\t' a comment", ""},
        LostLineCase{"OnlyBlanksAndTabs", " \t ", ""}, LostLineCase{"ScaleWithoutSharpS", "massstab 360", ""}),
    LostLineName);

TEST(LostLine, ScaleWithoutSharpSIsTheScale) {
    EXPECT_EQ(Report("massstab 240\ngleis 1 1 2 1 0\n").at("settings").at("scale"), 240);
}

TEST(Warnings, KeepTheReadersOwnAndTheJsonShapeOfAWarning) {
    const json out = Report("weiche 1 2 9 12 11 12 11 10\nagleis 3 4 5 12 8 12 ab\n");
    const json& w = out.at("warnings");
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], json({{"line", 1},
                          {"text", "weiche 1 2 9 12 11 12 11 10"},
                          {"reason",
                           "zu wenige Felder (8 statt 9): fehlende Zahlen gelten als 0; ohne Taste ist das Element "
                           "nur mit der Maus zu bedienen"}}));
    EXPECT_EQ(w[1].at("line"), 1);  // and, as for an empty key field, that it has no key
    EXPECT_EQ(w[2].at("line"), 2);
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

TEST(TextReport, SpeaksOfUnwiredFeedsNamesAndGridUnits) {
    const std::string text = LayoutReportText(
        CheckLayout("skaus 2 3\nma\u00DFstab 240\nweiche 0 18 10 5 14 5 14 7 a ' Einfahrt West\nagleis 19 0 2 2 8 2 b\n"
                    "freg 0 20 1\nfreg 9 25 1 'Nebenbahn\n"));
    for (const char* part : {
             "\u201EAlles aus\u201C: bei (2,3) (Zeile 1; links 720, oben 1080 Twips)",
             "  1 \u201EEinfahrt West\u201C (Zeile 3): Taste \u201Ea\u201C, Bit 18 stellt Zweig 1, Zweig 2 nicht "
             "verdrahtet",
             "Bit 19 an Fahrregler 0, an Fahrregler 1 nicht verdrahtet",
             "  0 (Zeile 5): Richtung nicht verdrahtet, Tempo auf Bits 1 bis 7",
             "  1 \u201ENebenbahn\u201C (Zeile 6): Bits 9 (Richtung) bis 16, Rahmen bei (25,1), Tasten V S R >",
             "    18         3      2  Weiche 1 \u201EEinfahrt West\u201C: Spule Zweig 1\n",
             "    19         3      3  Abschnitt 1: an Fahrregler 0\n",
             "     9         2      1  Fahrregler 1 \u201ENebenbahn\u201C: Richtung\n",
         }) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    }
    EXPECT_EQ(text.find("Bit 0"), std::string::npos) << text;
}

TEST(TextReport, SaysWhatConcernsTheWholeFileWithoutALine) {
    const std::string text = LayoutReportText(CheckLayout("bytes 2\n"));
    EXPECT_NE(text.find("\n  Datei\n    die Datei beschreibt kein einziges Element"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zeile 0"), std::string::npos) << text;
}

TEST(JsonReport, AddsTheNamesAndKeepsTheMembers) {
    const json out = Report("weiche 1 2 9 12 11 12 11 10 a ' Einfahrt West\ngleis 1 1 2 1 0\n");
    const json& turnout = out.at("turnouts")[0];
    EXPECT_EQ(turnout.at("name"), "Einfahrt West");
    EXPECT_EQ(turnout.at("key"), "a");
    EXPECT_EQ(turnout.at("bit1"), 2);
    EXPECT_TRUE(out.at("tracks")[0].at("name").is_null());
    EXPECT_EQ(out.at("outputs")[0].at("drivers")[0],
              json({{"kind", "turnout"}, {"index", 0}, {"role", "leg2"}, {"name", "Einfahrt West"}}));
}

TEST(JsonReport, ListsTheRoutesWithTheirPartsFromIndexZero) {
    const json routes = Report("agleis 9 10 5 12 8 12 a\nweiche 11 12 9 12 11 12 11 10 b\n"
                               "fahrstrasse g 20 4 w1=2 a1=aus 'Einfahrt\nfahrstrasse h 20 6 w2=1\n")
                            .at("routes");
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].at("key"), "g");
    EXPECT_EQ(routes[0].at("x"), 20);
    EXPECT_EQ(routes[0].at("y"), 4);
    EXPECT_EQ(routes[0].at("name"), "Einfahrt");
    EXPECT_EQ(routes[0].at("usable"), true);
    EXPECT_EQ(routes[0].at("parts"), json::parse(R"([{"kind":"turnout","index":0,"leg":2},
                                                     {"kind":"section","index":0,"feed":"off"}])"));
    EXPECT_EQ(routes[1].at("usable"), false);
}

TEST(CoilLimit, IsReportedInTextAndJson) {
    const std::string layout = "spulen 4\nweiche 5 6 9 12 11 12 11 10 a\n";
    EXPECT_NE(LayoutReportText(CheckLayout(layout)).find("Spulen: h\u00F6chstens 4 auf einmal"), std::string::npos);
    EXPECT_EQ(Report(layout).at("settings").at("coilLimit"), 4);
    EXPECT_TRUE(Report("weiche 5 6 9 12 11 12 11 10 a\n").at("settings").at("coilLimit").is_null());
    EXPECT_EQ(LayoutReportText(CheckLayout("bytes 1\n")).find("Spulen"), std::string::npos);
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
    const std::string text =
        LayoutReportText(CheckLayout("weiche 5 6 9 12 11 12 11 10 a\nweiche 7 6 4 12 2 12 2 10 b\n"));
    EXPECT_NE(text.find("Hinweise"), std::string::npos) << text;
    EXPECT_NE(text.find("Keine Beanstandungen."), std::string::npos) << text;
    EXPECT_EQ(text.find("Zweifelhafte Zeilen"), std::string::npos) << text;
}

}  // namespace
}  // namespace stellpult
