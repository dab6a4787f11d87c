// Coils fired in groups (spulen N): which images the panel latches when more
// pulses are asked for than may run at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

// Four turnouts: leg 2 on the odd bits 1, 3, 5, 7, leg 1 on the even ones.
constexpr const char* kTurnouts =
    "weiche 1 2 5 5 9 5 9 7 a\n"
    "weiche 3 4 5 5 9 5 9 7 b\n"
    "weiche 5 6 5 5 9 5 9 7 c\n"
    "weiche 7 8 5 5 9 5 9 7 d\n";

struct GroupCase {
    const char* name;
    const char* limit;  // the spulen line, or ""
    const char* script;
    std::vector<std::string> latched;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class CoilGroups : public PanelTest, public ::testing::WithParamInterface<GroupCase> {
protected:
    // One action per character: 0 to 3 throw that turnout, any other as
    // RunSharedAction.
    void Run(const std::string& script) {
        for (char action : script) {
            if (action >= '0' && action <= '3')
                panel.ThrowTurnout(action - '0');
            else if (!RunSharedAction(action))
                ADD_FAILURE() << "unknown action " << action;
        }
    }
};

TEST_P(CoilGroups, LatchAtMostTheLimitsCoilsAtOnce) {
    const GroupCase& c = GetParam();
    Load(std::string("bytes 1\n") + c.limit + kTurnouts);
    Run(c.script);
    EXPECT_EQ(Latched(1, 8), c.latched) << c.name << ", script \"" << c.script << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoilGroups,
    ::testing::Values(
        GroupCase{"without spulen every coil fires at once", "", "r ppppp", {"01010101", "00000000"}},
        GroupCase{"a limit above the turnouts changes nothing", "spulen 9\n", "r ppppp", {"01010101", "00000000"}},
        // Guards a group started a tick early or late: the next group goes
        // out in the image that ends the one before.
        GroupCase{"reset in groups of two",
                  "spulen 2\n",
                  "r pppp p pppp p",
                  {"01010000", "00000101", "00000000"}},
        // Every turnout keeps the leg it latched.
        GroupCase{"a reload of the same file fires no coil", "spulen 1\n", "1 ppppp l ppppp", {"00100000", "00000000", "00000000"}},
        GroupCase{"a throw beyond the limit waits for a coil",
                  "spulen 2\n",
                  "012 ppppp ppppp",
                  {"10000000", "10100000", "00001000", "00000000"}},
        GroupCase{"a throw of a turnout waiting in a group moves its leg",
                  "spulen 2\n",
                  "r2 ppppp ppppp",
                  {"01010000", "00001001", "00000000"}},
        GroupCase{"throwing a pulsing turnout again needs no further coil",
                  "spulen 2\n",
                  "010 ppppp",
                  {"10000000", "10100000", "01100000", "00000000"}},
        // Guards a group that outlives a stop. The last image is the stopped
        // pulses' own end, as without a limit.
        GroupCase{"\"Alles aus\" ends the groups at once",
                  "spulen 2\n",
                  "r pp a ppppp ppppp",
                  {"01010000", "00000000", "00000000"}},
        GroupCase{"a close drops the groups still to come", "spulen 1\n", "r pp w ppppp ppppp", {"01000000", "00000000"}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(PanelTest, AStopPutsAWaitingTurnoutBackToItsLatchedLeg) {
    Load(std::string("bytes 1\nspulen 1\n") + kTurnouts);
    panel.ThrowTurnout(0);
    panel.ThrowTurnout(1);
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg2);  // shown as asked while it waits
    EXPECT_TRUE(state().Turnout(1).waiting);
    panel.AllOff();
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg1);
    EXPECT_FALSE(state().Turnout(1).waiting);
}

}  // namespace
}  // namespace stellpult::testing
