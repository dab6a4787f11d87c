// Route lines as the reader reads them: the key, the button's place and the
// parts, the lines it skips, and the routes it reads but warns about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_reader.h"
#include "layout_syntax.h"
#include "route_rules.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

// The parts as a new line writes them, blank-separated.
std::string PartsText(const RouteRecord& route) {
    std::string text;
    for (const RoutePart& part : route.parts) text += (text.empty() ? "" : " ") + ToUtf8(RoutePartText(part));
    return text;
}

struct RouteLineCase {
    const char* line;
    char32_t key;
    int x, y;
    const char* parts;  // as PartsText writes them
    const char* name;
};

void PrintTo(const RouteLineCase& c, std::ostream* out) { *out << c.line; }

class RouteLine : public ::testing::TestWithParam<RouteLineCase> {};

TEST_P(RouteLine, MakesTheRoute) {
    const RouteLineCase& c = GetParam();
    Layout layout;
    LayoutDiagnostics notes;
    ReadLayoutText(c.line, layout, &notes);
    EXPECT_TRUE(notes.skipped.empty()) << notes.skipped[0].reason;
    ASSERT_EQ(layout.routes().size(), 1u);
    const RouteRecord& r = layout.routes()[0];
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.place, (GridPoint{static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y)}));
    EXPECT_EQ(PartsText(r), c.parts);
    EXPECT_EQ(r.name, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RouteLine,
    ::testing::Values(RouteLineCase{"fahrstrasse g 20 4 w1=2 w3=1 a2=0 a3=aus 'Einfahrt Gleis 2", U'g', 20, 4,
                                    "w1=2 w3=1 a2=0 a3=aus", "Einfahrt Gleis 2"},
                      // More than the ten fields the other keywords stop at.
                      RouteLineCase{"fahrstrasse x 1 2 w1=1 w2=1 w3=1 w4=1 w5=1 w6=1 w7=1 w8=1 w9=1 w10=2", U'x', 1, 2,
                                    "w1=1 w2=1 w3=1 w4=1 w5=1 w6=1 w7=1 w8=1 w9=1 w10=2", ""},
                      RouteLineCase{"fahrstrasse g 0 0 a1=1'Name", U'g', 0, 0, "a1=1", "Name"},
                      RouteLineCase{"fahrstrasse g 3 4 w1=2  a1=1", U'g', 3, 4, "w1=2 a1=1", ""},
                      RouteLineCase{"fahrstrasse  3 4 w1=2", U' ', 3, 4, "w1=2", ""},  // no key
                      RouteLineCase{"fahrstrasse g 3 4", U'g', 3, 4, "", ""}));       // the editor's new button

class SkippedRouteLine : public ::testing::TestWithParam<const char*> {};

TEST_P(SkippedRouteLine, MakesNoRoute) {
    Layout layout;
    LayoutDiagnostics notes;
    ReadLayoutText(GetParam(), layout, &notes);
    EXPECT_TRUE(layout.routes().empty());
    ASSERT_EQ(notes.skipped.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lines, SkippedRouteLine,
                         ::testing::Values("fahrstrasse g x 4 w1=2", "fahrstrasse g 256 4 w1=2", "fahrstrasse g 1 1 w1=3",
                                           "fahrstrasse g 1 1 a1=2", "fahrstrasse g 1 1 w1", "fahrstrasse g 1 1 x1=1",
                                           "fahrstrasse g 1 1 w=1", "fahrstrasse g 1 1 w1=1\t", "fahrstrasse g 1 1 W1=1",
                                           "fahrstrasse g 1 1 w1234=1",
                                           "fahrstrasse g 1 1 w1=1 w2=1 w3=1 w4=1 w5=1 w6=1 w7=1 w8=1 w9=1 w10=1 w11=1 "
                                           "w12=1 w13=1 w14=1 w15=1 w16=1 w17=1 w18=1 w19=1 w20=1 w21=1 w22=1 w23=1 "
                                           "w24=1 w25=1 w26=1 w27=1 w28=1 w29=1 w30=1 w31=1 w32=1 w33=1"));

// ---- routes read, but left off the plan ------------------------------------

struct ProblemCase {
    const char* name;
    const char* route;  // after two turnouts and two sections, on line 5
    const char* reason;  // what the warning says, in part
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.name; }

class RouteProblemLine : public ::testing::TestWithParam<ProblemCase> {};

constexpr const char* kFourElements =
    "weiche 1 2 5 5 9 5 9 7 a\n"
    "weiche 3 4 5 9 9 9 9 11 b\n"
    "agleis 5 6 1 1 4 1 c\n"
    "agleis 7 0 1 2 4 2 d\n";

TEST_P(RouteProblemLine, WarnsNamingTheLineAndThePart) {
    const ProblemCase& c = GetParam();
    Layout layout;
    LayoutDiagnostics notes;
    ReadLayoutText(std::string(kFourElements) + c.route + "\n", layout, &notes);
    ASSERT_EQ(layout.routes().size(), 1u);
    EXPECT_FALSE(RouteUsable(layout.routes()[0], layout));
    ASSERT_EQ(notes.warnings.size(), 1u);
    EXPECT_EQ(notes.warnings[0].line, 5);
    EXPECT_NE(notes.warnings[0].reason.find(c.reason), std::string::npos) << notes.warnings[0].reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteProblemLine,
    ::testing::Values(ProblemCase{"no part", "fahrstrasse g 20 4 'Leer", "keinen Teil"},
                      ProblemCase{"a turnout the file lacks", "fahrstrasse g 20 4 w1=2 w3=1", "\u201Ew3=1\u201C: Weiche 3 gibt es nicht"},
                      ProblemCase{"turnout 0", "fahrstrasse g 20 4 w0=1", "\u201Ew0=1\u201C: Weiche 0 gibt es nicht"},
                      ProblemCase{"a section the file lacks", "fahrstrasse g 20 4 a3=aus", "\u201Ea3=aus\u201C: Abschnitt 3 gibt es nicht"},
                      ProblemCase{"a turnout twice", "fahrstrasse g 20 4 w1=2 a1=0 w1=1", "\u201Ew1=1\u201C: die Weiche steht schon"},
                      ProblemCase{"a section twice", "fahrstrasse g 20 4 a1=0 a1=aus", "\u201Ea1=aus\u201C: der Abschnitt steht schon"},
                      ProblemCase{"a feed whose bit is not wired", "fahrstrasse g 20 4 w1=1 a2=1",
                                  "\u201Ea2=1\u201C: Abschnitt 2 hat kein Bit f\u00FCr Fahrregler 1"}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Parts may name elements whose lines come later, as gleis lines may.
TEST(RouteLines, PartsMayNameLaterLines) {
    Layout layout;
    LayoutDiagnostics notes;
    ReadLayoutText(std::string("fahrstrasse g 20 4 w2=2 a2=0\n") + kFourElements, layout, &notes);
    EXPECT_TRUE(notes.warnings.empty());
    EXPECT_TRUE(RouteUsable(layout.routes()[0], layout));
}

}  // namespace
}  // namespace stellpult
