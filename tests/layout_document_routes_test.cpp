// Route lines in the layout document: read as the panel reads them, edited
// in their own style, renumbered when a turnout or section goes, and taken
// back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "layout_document.h"
#include "layout_document_support.h"

namespace stellpult {
namespace {

constexpr const char* kFile =
    "weiche 1 2 5 5 9 5 9 7 a\r\n"
    "weiche 3 4 5 9 9 9 9 11 b\r\n"
    "weiche 5 6 5 13 9 13 9 15 c\r\n"
    "agleis 7 8 1 1 4 1 d\r\n"
    "agleis 9 10 1 3 4 3 e\r\n"
    "fahrstrasse g 20 4 w1=2  w3=1 a2=0 a1=aus   ' Einfahrt Gleis 2\r\n"
    "fahrstrasse h 20 6 w2=1 a2=1'Ausfahrt\r\n"
    "fahrstrasse  20 8 w3=2\r\n";

RoutePart W(int n, TurnoutLeg leg) { return {RoutePartKind::Turnout, n, leg, SectionFeed::Off}; }
RoutePart A(int n, SectionFeed feed) { return {RoutePartKind::Section, n, TurnoutLeg::Leg1, feed}; }

// Each edit's line as it is written, and the file byte for byte after its undo.
struct RouteEdit {
    const char* name;
    std::function<EditOutcome(LayoutDocument&)> edit;
    int line;  // from 0
    const char* written;
};

void PrintTo(const RouteEdit& e, std::ostream* out) { *out << e.name; }

class RouteLineEdit : public ::testing::TestWithParam<RouteEdit> {};

TEST_P(RouteLineEdit, WritesInTheLinesStyleAndUndoesByteForByte) {
    const RouteEdit& e = GetParam();
    LayoutDocument document(kFile);
    ASSERT_EQ(document.Bytes(), kFile);
    ASSERT_EQ(document.Records(), testing::ReaderLayout(kFile));
    const EditOutcome outcome = e.edit(document);
    ASSERT_TRUE(outcome) << outcome.refusal;
    EXPECT_EQ(document.Lines()[static_cast<std::size_t>(e.line)].bytes, e.written);
    EXPECT_EQ(document.Records(), testing::ReaderLayout(document.Bytes()));
    document.Apply(*outcome.undo);
    EXPECT_EQ(document.Bytes(), kFile);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RouteLineEdit,
    ::testing::Values(
        RouteEdit{"key", [](LayoutDocument& d) { return d.SetKey({ElementKind::Route, 0}, U'x'); }, 5,
                  "fahrstrasse x 20 4 w1=2 w3=1 a2=0 a1=aus   ' Einfahrt Gleis 2"},
        RouteEdit{"a key for a route without one", [](LayoutDocument& d) { return d.SetKey({ElementKind::Route, 2}, U'k'); },
                  7, "fahrstrasse k 20 8 w3=2"},
        RouteEdit{"moved",
                  [](LayoutDocument& d) {
                      const ElementRef route{ElementKind::Route, 1};
                      return d.Move(std::span(&route, 1), 1, -2);
                  },
                  6, "fahrstrasse h 21 4 w2=1 a2=1'Ausfahrt"},
        RouteEdit{"named", [](LayoutDocument& d) { return d.SetName({ElementKind::Route, 1}, "Nach Ost"); }, 6,
                  "fahrstrasse h 20 6 w2=1 a2=1'Nach Ost"},
        RouteEdit{"a part added and one changed",
                  [](LayoutDocument& d) {
                      return d.SetRouteParts(1, {W(2, TurnoutLeg::Leg2), A(2, SectionFeed::Throttle1),
                                                 W(3, TurnoutLeg::Leg1)});
                  },
                  6, "fahrstrasse h 20 6 w2=2 a2=1 w3=1'Ausfahrt"},
        RouteEdit{"a new route",
                  [](LayoutDocument& d) {
                      return d.Add(RouteRecord{U'n', {3, 17}, {W(1, TurnoutLeg::Leg1), A(1, SectionFeed::Off)}, {}},
                                   "Neu");
                  },
                  8, "fahrstrasse n 3 17 w1=1 a1=aus ' Neu"},
        // Parts after the deleted turnout move up; its own part goes.
        RouteEdit{"turnout 2 deleted",
                  [](LayoutDocument& d) {
                      const ElementRef turnout{ElementKind::Turnout, 1};
                      return d.Delete(std::span(&turnout, 1));
                  },
                  4, "fahrstrasse g 20 4 w1=2 w2=1 a2=0 a1=aus   ' Einfahrt Gleis 2"},
        RouteEdit{"section 1 deleted",
                  [](LayoutDocument& d) {
                      const ElementRef section{ElementKind::Section, 0};
                      return d.Delete(std::span(&section, 1));
                  },
                  4, "fahrstrasse g 20 4 w1=2 w3=1 a1=0   ' Einfahrt Gleis 2"},
        RouteEdit{"a route deleted",
                  [](LayoutDocument& d) {
                      const ElementRef route{ElementKind::Route, 0};
                      return d.Delete(std::span(&route, 1));
                  },
                  5, "fahrstrasse h 20 6 w2=1 a2=1'Ausfahrt"}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST(RouteLines, ADeletedTurnoutsPartIsDroppedAndSaid) {
    LayoutDocument document(kFile);
    const ElementRef turnout{ElementKind::Turnout, 1};
    const EditOutcome outcome = document.Delete(std::span(&turnout, 1));
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome.notices.size(), 1u);
    EXPECT_EQ(outcome.notices[0], "Fahrstra\u00DFe 2 verliert ihren Teil \u201Ew2=1\u201C: die Weiche ist gel\u00F6scht");
    EXPECT_EQ(document.Lines()[5].bytes, "fahrstrasse h 20 6 a2=1'Ausfahrt");
    EXPECT_EQ(document.Lines()[6].bytes, "fahrstrasse  20 8 w2=2");
}

TEST(RouteLines, MoreThanThirtyTwoPartsAreRefused) {
    LayoutDocument document(kFile);
    std::vector<RoutePart> parts;
    for (int n = 1; n <= kRoutePartCapacity + 1; ++n) parts.push_back(W(n, TurnoutLeg::Leg1));
    const EditOutcome outcome = document.SetRouteParts(0, parts);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(document.Bytes(), kFile);
}

}  // namespace
}  // namespace stellpult
