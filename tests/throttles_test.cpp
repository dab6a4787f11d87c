#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

class Throttles : public PanelTest {
protected:
    void SetUp() override { Load("bytes 4\nfreg 17 1 1\nfreg 25 5 1\n"); }
};

TEST_F(Throttles, StepGoesThroughTheCurveIntoSevenBits) {
    const struct {
        Direction direction;
        int step;
        const char* cells17to24;
        const char* readout;
    } cases[] = {
        {Direction::Forward, 28, "01111111", "28 / 127"},
        {Direction::Reverse, 1, "11010000", "1 / 5"},  // reverse: direction bit set, 5 = 1 + 4
        {Direction::Forward, 14, "00000001", "14 / 64"},
    };
    for (const auto& c : cases) {
        panel.ChooseDirection(0, c.direction);
        panel.SetStep(0, c.step);
        EXPECT_EQ(Cells(17, 24), c.cells17to24) << c.readout;
        EXPECT_EQ(state().throttles[0].readout, c.readout);
        EXPECT_EQ(Latched(17, 24).back(), c.cells17to24);
    }
}

TEST_F(Throttles, MovingOneRewritesBoth) {
    panel.ChooseDirection(1, Direction::Forward);
    panel.SetStep(1, 28);
    panel.ChooseDirection(0, Direction::Forward);
    lines.Clear();
    panel.SetStep(0, 1);
    EXPECT_EQ(Latched(17, 32), (std::vector<std::string>{"0101000001111111"}));
}

TEST_F(Throttles, AHiddenThrottleLeavesItsBitsAlone) {
    // The reload hides throttle 1; its old record still names bit 25.
    Load("bytes 4\nfreg 17 1 1\nagleis 25 26 1 1 2 2 a\n");
    EXPECT_FALSE(state().throttles[1].shown);
    panel.CycleSection(0);
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 2);
    EXPECT_EQ(Cells(25, 26), "10");
}

TEST_F(Throttles, StopHoldsTheSliderAtZero) {
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 5);
    panel.ChooseDirection(0, Direction::Stop);
    const std::string readout = state().throttles[0].readout;
    lines.Clear();
    panel.SetStep(0, 10);  // the user drags it up
    EXPECT_EQ(state().throttles[0].step, 0);
    EXPECT_EQ(state().throttles[0].readout, readout);
    EXPECT_EQ(lines.latches.size(), 2u);  // nested change, then the user's
    EXPECT_EQ(Cells(17, 24), "00000000");
}

TEST_F(Throttles, ReverseAtZeroWaitsForTheSlider) {
    panel.ChooseDirection(0, Direction::Reverse);
    EXPECT_TRUE(lines.latches.empty());
    EXPECT_EQ(host.events, (std::vector<std::string>{"FocusSlider 0"}));
    panel.SetStep(0, 1);
    EXPECT_EQ(Latched(17, 24), (std::vector<std::string>{"11010000"}));
}

TEST_F(Throttles, ChoosingADirectionStopsTheTrainFirst) {
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 20);
    lines.Clear();
    panel.ChooseDirection(0, Direction::Reverse);
    EXPECT_EQ(state().throttles[0].step, 0);
    EXPECT_EQ(state().throttles[0].readout, "0 / 0");
    // The reverse bit goes out with speed 0; never with the old speed.
    EXPECT_EQ(Latched(17, 24), (std::vector<std::string>{"10000000"}));
    panel.ChooseDirection(0, Direction::Reverse);  // already chosen: nothing runs
    EXPECT_EQ(lines.latches.size(), 1u);
}

TEST_F(Throttles, UseAnEditedCurveFromTheirNextChange) {
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 6);
    panel.SetCurvePoint(6, 63);           // step 6 becomes 63
    EXPECT_EQ(Cells(18, 24), "1101100");  // still 27
    panel.SetStep(0, 7);
    panel.SetStep(0, 6);
    EXPECT_EQ(Cells(18, 24), "1111110");
}

}  // namespace
}  // namespace stellpult::testing
