#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

std::vector<std::string> BitCalls(int level) {
    return {"DTR " + std::to_string(level), "DELAY 1", "RTS 1", "DELAY 1", "RTS 0"};
}
const std::vector<std::string> kLatch = {"DTR 0", "DELAY 10", "TXD 1", "DELAY 10", "TXD 0"};

using SendOutputs = PanelTest;

TEST_F(SendOutputs, ClocksTheHighestBitFirstThenLatches) {
    Load("bytes 1\nagleis 3 0 1 1 2 2 a\n");
    panel.CycleSection(0);  // sets bit 3
    std::vector<std::string> expected;
    for (int k = 8; k >= 1; --k) {
        const auto bit = BitCalls(k == 3 ? 1 : 0);
        expected.insert(expected.end(), bit.begin(), bit.end());
    }
    expected.insert(expected.end(), kLatch.begin(), kLatch.end());
    EXPECT_EQ(lines.calls, expected);
    EXPECT_EQ(state().readout, "00100000 ");
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{"00100000"});
}

TEST_F(SendOutputs, ReadoutShowsBitOneFirstInGroupsOfEight) {
    Load("bytes 2\nagleis 1 0 1 1 2 2 a\nagleis 10 0 1 1 2 2 b\n");
    panel.CycleSection(0);
    panel.CycleSection(1);
    EXPECT_EQ(state().readout, "10000000 01000000 ");
    EXPECT_EQ(lines.LatchedStrings().back(), "1000000001000000");
}

TEST_F(SendOutputs, NoBitsStillLatches) {
    Load("bytes 0\n");
    panel.ResetTurnouts();
    EXPECT_EQ(lines.calls, kLatch);
    EXPECT_EQ(state().readout, "");
}

TEST_F(SendOutputs, ACellAboveTheBitCountIsNeitherSentNorShown) {
    Load("bytes 1\nagleis 9 0 1 1 2 2 a\n");
    panel.CycleSection(0);
    EXPECT_TRUE(state().outputs.IsSet(9));
    EXPECT_EQ(state().readout, "00000000 ");
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{"00000000"});
}

TEST_F(SendOutputs, PlainTrackTakesItsSectionsColour) {
    Load(
        "agleis 1 2 0 0 1 1 a\nagleis 3 4 0 0 1 1 b\n"
        "gleis 0 0 1 1 0\ngleis 0 0 1 1 2\ngleis 0 0 1 1 3\n");
    panel.CycleSection(1);  // section 2 (index 1) on throttle 0
    EXPECT_EQ(state().trackColours[0], kTrackColour);
    EXPECT_EQ(state().trackColours[1], kThrottleColour[0]);
    EXPECT_EQ(state().trackColours[2], kTrackColour);  // no section 3
    panel.CycleSection(1);
    EXPECT_EQ(state().trackColours[1], kThrottleColour[1]);
    panel.CycleSection(1);
    EXPECT_EQ(state().trackColours[1], kOffColour);
}

// ---- the port ---------------------------------------------------------------

using Port = PanelTest;

TEST_F(Port, LampAndReadoutFollowTheOpen) {
    EXPECT_EQ(state().port, PortStatus::NotTried);

    lines.openSucceeds = false;
    panel.ChoosePort(0);
    EXPECT_EQ(lines.calls, (std::vector<std::string>{"CLOSECOM", "OPENCOM COM1:"}));
    EXPECT_EQ(state().port, PortStatus::Closed);
    EXPECT_EQ(state().portReason, "keine Berechtigung");

    // The fault is cleared and the entry chosen again.
    lines.openSucceeds = true;
    panel.ChoosePort(0);
    EXPECT_EQ(state().port, PortStatus::Open);
    EXPECT_EQ(state().portReason, "");

    lines.Clear();
    panel.ChoosePort(1);
    EXPECT_EQ(lines.calls, (std::vector<std::string>{"CLOSECOM", "OPENCOM COM2:"}));
    EXPECT_EQ(state().portIndex, 1);
}

TEST_F(Port, AFailingLineTurnsTheLampRedAndTheSendRunsToItsEnd) {
    Load("bytes 1\nagleis 3 0 1 1 2 2 a\n");
    panel.ChoosePort(0);
    lines.Clear();
    const std::string latched = state().readout;
    lines.failing = true;
    panel.CycleSection(0);
    EXPECT_EQ(lines.calls.size(), 8u * 5u + 5u);
    EXPECT_EQ(state().port, PortStatus::Lost);
    EXPECT_EQ(state().portReason, "Ger\u00E4t abgezogen");
    EXPECT_EQ(state().readout, latched);  // nothing latched for sure

    lines.failing = false;
    panel.ChoosePort(0);
    EXPECT_EQ(state().port, PortStatus::Open);
}

TEST_F(Port, LinesWithNoPortOpenAreNoFailure) {
    Load("bytes 1\n");
    lines.failing = true;
    panel.ResetTurnouts();
    EXPECT_EQ(state().portReason, "");
    EXPECT_EQ(state().port, PortStatus::NotTried);
}

}  // namespace
}  // namespace stellpult::testing
