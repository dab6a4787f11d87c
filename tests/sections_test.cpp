#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

struct CycleCase {
    const char* name;
    const char* section;  // bit0 bit1
    const char* states;   // after each of three clicks
    const char* cells;    // cells 5 and 6 after each click, comma-separated
};

class SectionCycle : public PanelTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(SectionCycle, StepsThroughTheWiredFeeds) {
    const CycleCase& c = GetParam();
    Load(std::string("bytes 1\nagleis ") + c.section + " 1 1 4 1 a\ngleis 4 1 8 1 1\n");
    std::string states, cells;
    for (int click = 0; click < 3; ++click) {
        panel.CycleSection(0);
        states += std::to_string(static_cast<int>(state().Section(0).feed));
        cells += (click ? "," : "") + Cells(5, 6);
        // The linked plain track shows the same colour at the same send.
        EXPECT_EQ(state().trackColours[0], state().SectionColour(0));
    }
    EXPECT_EQ(states, c.states) << c.name;
    EXPECT_EQ(cells, c.cells) << c.name;
    EXPECT_EQ(lines.latches.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Wirings, SectionCycle,
                         ::testing::Values(CycleCase{"both", "5 6", "120", "10,01,00"},
                                           CycleCase{"no_throttle_1", "5 0", "101", "10,00,10"},
                                           CycleCase{"no_throttle_0", "0 6", "202", "01,00,01"},
                                           CycleCase{"none", "0 0", "000", "00,00,00"},
                                           // Same bit: set then cleared in state 1, set in state 2.
                                           CycleCase{"same_bit", "5 5", "120", "00,10,00"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A phone sets a feed directly: one send straight to it, never an image
// with the section on the throttle the cycle would pass over.
struct FeedCase {
    const char* name;
    const char* section;  // bit0 bit1
    SectionFeed from, to;
    std::vector<std::string> latched;  // cells 5 and 6 of each image latched on the way
    friend void PrintTo(const FeedCase& row, std::ostream* out) { *out << row.name; }
};

class SectionFeedSet : public PanelTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(SectionFeedSet, GoesStraightToTheFeed) {
    const FeedCase& c = GetParam();
    Load(std::string("bytes 1\nagleis ") + c.section + " 1 1 4 1 a\ngleis 4 1 8 1 1\n");
    panel.SetSectionFeed(0, c.from);
    ASSERT_EQ(state().Section(0).feed, c.from);
    lines.Clear();
    panel.SetSectionFeed(0, c.to);
    EXPECT_EQ(Latched(5, 6), c.latched);
    EXPECT_EQ(state().Section(0).feed, c.latched.empty() ? c.from : c.to);
    EXPECT_EQ(state().trackColours[0], state().SectionColour(0));
}

using enum SectionFeed;
INSTANTIATE_TEST_SUITE_P(Moves, SectionFeedSet,
                         ::testing::Values(FeedCase{"OffToThrottle1", "5 6", Off, Throttle1, {"01"}},
                                           FeedCase{"Throttle0ToOff", "5 6", Throttle0, Off, {"00"}},
                                           FeedCase{"Throttle1ToThrottle0", "5 6", Throttle1, Throttle0, {"10"}},
                                           FeedCase{"AlreadyThere", "5 6", Throttle1, Throttle1, {}},
                                           FeedCase{"ThrottleNotWired", "5 0", Off, Throttle1, {}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SectionColours, FollowTheState) {
    PanelState s;
    s.sections[0].feed = SectionFeed::Throttle0;
    s.sections[1].feed = SectionFeed::Throttle1;
    EXPECT_EQ(s.SectionColour(0), (Rgb{0, 255, 255}));
    EXPECT_EQ(s.SectionColour(1), (Rgb{255, 0, 255}));
    EXPECT_EQ(s.SectionColour(2), (Rgb{224, 224, 224}));
}

// ---- "Alles aus" ------------------------------------------------------------

using AllOff = PanelTest;
constexpr const char* kTwoThrottles =
    "bytes 3\nfreg 1 1 1\nfreg 9 5 1\nagleis 17 18 1 1 2 2 a\nweiche 19 20 1 1 2 2 2 3 w\n";

TEST_F(AllOff, StopsBothThrottlesWithThreeSends) {
    Load(kTwoThrottles);
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 28);
    panel.ChooseDirection(1, Direction::Reverse);
    panel.SetStep(1, 14);
    panel.CycleSection(0);
    lines.Clear();
    panel.AllOff();
    // The first send still carries throttle 1's bits as they were.
    EXPECT_EQ(Latched(1, 24),
              (std::vector<std::string>{"000000001000000100000000", std::string(24, '0'), std::string(24, '0')}));
    EXPECT_EQ(state().Section(0).feed, SectionFeed::Off);
    for (const ThrottleState& t : state().throttles) {
        EXPECT_EQ(t.chosen, Direction::Stop);
        EXPECT_EQ(t.step, 0);
        EXPECT_EQ(t.readout, "0 / 0");
    }
}

TEST_F(AllOff, AThrottleAlreadyAtZeroAddsNoSend) {
    Load(kTwoThrottles);
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 3);
    panel.ChooseDirection(1, Direction::Forward);  // forward, slider still 0
    lines.Clear();
    panel.AllOff();
    EXPECT_EQ(lines.latches.size(), 2u);
    EXPECT_EQ(state().throttles[1].chosen, Direction::Stop);
}

TEST_F(AllOff, LeavesRunningPulsesToEndNormally) {
    Load(kTwoThrottles);
    panel.ThrowTurnout(0);
    panel.AllOff();
    EXPECT_TRUE(state().Pulsing(0));
    EXPECT_EQ(Cells(19, 20), "00");
    lines.Clear();
    for (int tick = 1; tick <= 5; ++tick) panel.PulseTick();
    EXPECT_FALSE(state().Pulsing(0));
    EXPECT_EQ(lines.latches.size(), 1u);
}

}  // namespace
}  // namespace stellpult::testing
