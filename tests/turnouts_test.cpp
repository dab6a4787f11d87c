#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

using Turnouts = PanelTest;

struct ThrowCase {
    const char* name;
    const char* layout;
    int throws;
    TurnoutLeg activeLeg;
    const char* cells1to4;  // after the last throw
};

class TurnoutThrow : public PanelTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(TurnoutThrow, SetsTheNewLegsCoilAndClearsTheOther) {
    const ThrowCase& c = GetParam();
    Load(std::string("bytes 1\n") + c.layout);
    for (int i = 0; i < c.throws; ++i) panel.ThrowTurnout(0);
    EXPECT_EQ(state().Turnout(0).leg, c.activeLeg) << c.name;
    EXPECT_EQ(Cells(1, 4), c.cells1to4) << c.name;
    EXPECT_EQ(lines.latches.size(), static_cast<std::size_t>(c.throws)) << c.name;
    EXPECT_EQ(Latched(1, 4).back(), c.cells1to4) << c.name;
    EXPECT_TRUE(state().Pulsing(0));
    EXPECT_EQ(state().Turnout(0).pulseLeft, kPulseTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnoutThrow,
    ::testing::Values(ThrowCase{"to leg 2", "weiche 1 2 5 5 9 5 9 7 a", 1, TurnoutLeg::Leg2, "1000"},
                      ThrowCase{"back to leg 1", "weiche 1 2 5 5 9 5 9 7 a", 2, TurnoutLeg::Leg1, "0100"},
                      // Leg 2 not wired: only the clearing of leg 1's bit reaches the layout.
                      ThrowCase{"bit0 is 0", "weiche 0 2 5 5 9 5 9 7 a", 1, TurnoutLeg::Leg2, "0000"},
                      // A shared bit ends clear both ways: the clear is written last.
                      ThrowCase{"shared bit to leg 2", "weiche 3 3 5 5 9 5 9 7 a", 1, TurnoutLeg::Leg2, "0000"},
                      ThrowCase{"shared bit to leg 1", "weiche 3 3 5 5 9 5 9 7 a", 2, TurnoutLeg::Leg1, "0000"}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(Turnouts, APulseEndsAfterExactlyFiveTicksWithOneSend) {
    Load("bytes 1\nweiche 1 2 5 5 9 5 9 7 a\n");
    panel.ThrowTurnout(0);
    for (int tick = 1; tick <= 4; ++tick) panel.PulseTick();
    EXPECT_EQ(lines.latches.size(), 1u);
    EXPECT_TRUE(state().Pulsing(0));
    panel.PulseTick();
    EXPECT_FALSE(state().Pulsing(0));
    EXPECT_EQ(Latched(1, 2), (std::vector<std::string>{"10", "00"}));
    panel.PulseTick();
    EXPECT_EQ(lines.latches.size(), 2u);
}

TEST_F(Turnouts, ASecondThrowDuringAPulseRestartsIt) {
    Load("bytes 1\nweiche 1 2 5 5 9 5 9 7 a\n");
    panel.ThrowTurnout(0);
    panel.PulseTick();
    panel.PulseTick();
    panel.PulseTick();
    panel.ThrowTurnout(0);
    for (int tick = 1; tick <= 4; ++tick) panel.PulseTick();
    EXPECT_TRUE(state().Pulsing(0));
    panel.PulseTick();
    EXPECT_EQ(Latched(1, 2), (std::vector<std::string>{"10", "01", "00"}));
}

TEST_F(Turnouts, PulsesEndingInTheSameTickSendOnce) {
    Load("bytes 1\nweiche 1 2 5 5 9 5 9 7 a\nweiche 3 4 5 5 9 5 9 7 b\nweiche 5 6 5 5 9 5 9 7 c\n");
    panel.ResetTurnouts();
    EXPECT_EQ(Latched(1, 6), (std::vector<std::string>{"010101"}));
    for (int tick = 1; tick <= 5; ++tick) panel.PulseTick();
    EXPECT_EQ(Latched(1, 6), (std::vector<std::string>{"010101", "000000"}));
}

TEST_F(Turnouts, ResetPulsesEveryTurnoutToTheLegItShows) {
    Load("bytes 1\nweiche 1 2 5 5 9 5 9 7 a\nweiche 3 4 5 5 9 5 9 7 b\nweiche 5 5 5 5 9 5 9 7 c\n");
    panel.ThrowTurnout(1);
    for (int tick = 1; tick <= 5; ++tick) panel.PulseTick();
    lines.Clear();
    panel.ResetTurnouts();
    // Turnout 2 shares bit 5 on leg 1: set, because the leg-1 value is written last.
    EXPECT_EQ(Latched(1, 5), (std::vector<std::string>{"01101"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(state().Pulsing(i));
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg2);
}

TEST_F(Turnouts, EndPulsesClearsEveryRunningCoilAndSendsOnce) {
    Load("bytes 1\nweiche 1 2 5 5 9 5 9 7 a\nweiche 3 4 5 5 9 5 9 7 b\nagleis 7 0 1 1 2 2 s\n");
    panel.CycleSection(0);
    panel.ThrowTurnout(0);
    lines.Clear();
    panel.EndPulses();
    EXPECT_EQ(Latched(1, 8), (std::vector<std::string>{"00000010"}));
    EXPECT_FALSE(state().Pulsing(0));
    panel.EndPulses();
    EXPECT_EQ(lines.latches.size(), 1u);  // nothing ran: no send
}

}  // namespace
}  // namespace stellpult::testing
