// Routes on the panel: which images a route press latches, alone, beside a
// coil limit, a stop, a second route and the wiring test, and what the
// route's button shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

// Four turnouts, leg 2 on the odd bits 1 to 7, leg 1 on the even ones;
// two sections on bits 9/10 and 11/12 (throttle 0/1). Route 1 sets every
// turnout to leg 2 and both sections; route 2 shares turnout 2 and section 2.
constexpr const char* kElements =
    "weiche 1 2 5 5 9 5 9 7 a\n"
    "weiche 3 4 5 5 9 5 9 7 b\n"
    "weiche 5 6 5 5 9 5 9 7 c\n"
    "weiche 7 8 5 5 9 5 9 7 d\n"
    "agleis 9 10 1 1 4 1 e\n"
    "agleis 11 12 1 2 4 2 f\n"
    "fahrstrasse g 20 4 w1=2 w2=2 w3=2 w4=2 a1=0 a2=1 'Einfahrt\n"
    "fahrstrasse h 20 6 w2=1 a2=aus 'Ausfahrt\n";

struct RouteCase {
    const char* name;
    const char* limit;  // the spulen line, or ""
    const char* script;
    std::vector<std::string> latched;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class RoutesOnPanel : public PanelTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    // One action per character: R and S set route 1 and 2, 0 to 3 throw
    // that turnout, p is a pulse tick, a "Alles aus", B and e begin and end
    // the wiring test; blanks are for reading.
    void Run(const std::string& script) {
        for (char action : script) {
            if (action >= '0' && action <= '3') {
                panel.ThrowTurnout(action - '0');
                continue;
            }
            switch (action) {
                case 'R':
                    panel.SetRoute(0);
                    break;
                case 'S':
                    panel.SetRoute(1);
                    break;
                case 'p':
                    panel.PulseTick();
                    break;
                case 'a':
                    panel.AllOff();
                    break;
                case 'B':
                    panel.BeginWiringTest();
                    break;
                case 'e':
                    panel.EndWiringTest();
                    break;
                case ' ':
                    break;
                default:
                    ADD_FAILURE() << "unknown action " << action;
            }
        }
    }
    void LoadRoutes(const std::string& limit = "") { Load("bytes 2\n" + limit + kElements); }
};

TEST_P(RoutesOnPanel, LatchTheRoutesPartsInItsFirstImage) {
    const RouteCase& c = GetParam();
    LoadRoutes(c.limit);
    Run(c.script);
    EXPECT_EQ(Latched(1, 12), c.latched) << c.name << ", script \"" << c.script << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutesOnPanel,
    ::testing::Values(
        RouteCase{"idle: every coil and both feeds at once", "", "R ppppp", {"101010101001", "000000001001"}},
        RouteCase{"turnouts already on their legs are not pulsed",
                  "",
                  "0123 ppppp R ppppp",
                  {"100000000000", "101000000000", "101010000000", "101010100000", "000000000000", "000000001001"}},
        RouteCase{"one turnout already set", "", "0 ppppp R ppppp", {"100000000000", "000000000000", "001010101001", "000000001001"}},
        // The sections go out with the first group.
        RouteCase{"spulen 1 with four turnouts",
                  "spulen 1\n",
                  "R ppppp ppppp ppppp ppppp",
                  {"100000001001", "001000001001", "000010001001", "000000101001", "000000001001"}},
        RouteCase{"spulen 2 with four turnouts", "spulen 2\n", "R ppppp ppppp", {"101000001001", "000010101001", "000000001001"}},
        // The pulse that runs ends on its own tick; the rest never go out.
        RouteCase{"\"Alles aus\" half-way",
                  "spulen 1\n",
                  "R ppppp pp a ppppp ppppp",
                  {"100000001001", "001000001001", "000000000000", "000000000000"}},
        RouteCase{"a second press while it runs does nothing", "", "R R ppp R pp", {"101010101001", "000000001001"}},
        // Route 2 goes out in the image that ends route 1's pulses.
        RouteCase{"a route sharing a turnout waits for the first",
                  "",
                  "RS ppppp ppppp",
                  {"101010101001", "000100001000", "000000001000"}},
        RouteCase{"a stop drops the route that waits", "", "RS a ppppp ppppp", {"101010101001", "000000000000", "000000000000"}},
        RouteCase{"refused while the wiring test runs",
                  "",
                  "R ppppp B S e",
                  {"101010101001", "000000001001", "000000000000", "000000001001"}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(RoutesOnPanel, ShowsRunningThenSetUntilAPartChanges) {
    LoadRoutes();
    EXPECT_EQ(state().RouteShown(0), RouteStatus::Dark);
    panel.SetRoute(0);
    EXPECT_EQ(state().RouteShown(0), RouteStatus::Running);
    for (int t = 0; t < kPulseTicks; ++t) panel.PulseTick();
    EXPECT_EQ(state().RouteShown(0), RouteStatus::Set);
    panel.CycleSection(1);  // whoever changes a part
    EXPECT_EQ(state().RouteShown(0), RouteStatus::Dark);
    panel.SetRoute(0);  // only the section: no pulse, so it is set at once
    EXPECT_EQ(state().RouteShown(0), RouteStatus::Set);
    panel.ThrowTurnout(3);
    EXPECT_EQ(state().RouteShown(0), RouteStatus::Dark);
}

TEST_F(RoutesOnPanel, AWaitingRouteShowsRunningAndAStopPutsItsTurnoutsBack) {
    LoadRoutes("spulen 1\n");
    panel.SetRoute(0);
    panel.SetRoute(1);
    EXPECT_EQ(state().RouteShown(1), RouteStatus::Running);
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg2);  // shown as asked while it waits
    panel.AllOff();
    EXPECT_EQ(state().RouteShown(1), RouteStatus::Set);  // dropped; its parts are what latched
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg1);  // what latched
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);
}

TEST_F(RoutesOnPanel, ItsKeySetsIt) {
    LoadRoutes();
    panel.HandleKey(U'h');
    EXPECT_EQ(Latched(1, 12), (std::vector<std::string>{"000000000000"}));  // turnout 2 is on leg 1 already
    panel.HandleKey(U'g');
    EXPECT_EQ(Latched(1, 12).back(), "101010101001");
}

// The panel leaves such a route off and does nothing for its key.
TEST_F(RoutesOnPanel, AnUnusableRouteIsNeverSet) {
    Load("bytes 2\nweiche 1 2 5 5 9 5 9 7 a\nagleis 9 0 1 1 4 1 e\n"
         "fahrstrasse g 20 4 w1=2 a1=1\n"
         "fahrstrasse h 20 6 w1=2 w2=1\n");
    panel.HandleKey(U'g');
    panel.SetRoute(1);
    EXPECT_TRUE(lines.LatchedStrings().empty());
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);
}

}  // namespace
}  // namespace stellpult::testing
