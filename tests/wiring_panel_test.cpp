// The wiring test on the panel: which images the panel latches while a test
// runs, when it ends, and when a stop or a close comes in between.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

// Bit 1 leg 1 and bit 2 leg 2 of turnout 1, bits 3 and 4 section 1's feeds.
constexpr const char* kLayout = "bytes 1\nweiche 2 1 5 5 9 5 9 7 a\nagleis 3 4 2 2 8 2 b\n";

struct PanelCase {
    const char* name;
    const char* script;
    std::vector<std::string> latched;
};

void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class WiringOnPanel : public PanelTest, public ::testing::WithParamInterface<PanelCase> {
protected:
    // One action per character: 1 to 8 latch that bit alone in the test's
    // image, 0 the test's all-clear, any other as RunSharedAction.
    void Run(const std::string& script) {
        for (char action : script) {
            if (action >= '0' && action <= '8') {
                OutputImage image;
                if (action != '0') image.Set(action - '0');
                panel.LatchTestImage(image);
            } else if (!RunSharedAction(action)) {
                ADD_FAILURE() << "unknown action " << action;
            }
        }
    }
};

TEST_P(WiringOnPanel, LatchesTheTestsImagesThenThePanels) {
    const PanelCase& c = GetParam();
    Load(kLayout);
    Run(c.script);
    EXPECT_EQ(Latched(1, 8), c.latched) << c.name << ", script \"" << c.script << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WiringOnPanel,
    ::testing::Values(
        PanelCase{"a fed section is off during the test and fed again after it",
                  "cB5e",
                  {"00100000", "00000000", "00001000", "00100000"}},
        PanelCase{"one bit at a time", "B3478e", {"00000000", "00100000", "00010000", "00000010", "00000001", "00000000"}},
        PanelCase{"no test image outside a test", "5B5e5", {"00000000", "00001000", "00000000"}},
        // A coil must not come back after the test with a pulse it already had.
        PanelCase{"a running pulse ends when the test begins", "tBeppppp", {"01000000", "00000000", "00000000"}},
        PanelCase{"a throw during the test waits for its end",
                  "B5teppppp",
                  {"00000000", "00001000", "00001000", "01000000", "00000000"}},
        // Its coil never latched under the test's image: its time starts at the end.
        PanelCase{"a throw during the test keeps its time for the end",
                  "B5tpppppe",
                  {"00000000", "00001000", "00001000", "01000000"}},
        PanelCase{"\"Alles aus\" clears the test's bit, and the panel's",
                  "cB5ae",
                  {"00100000", "00000000", "00001000", "00000000", "00000000"}},
        PanelCase{"closing the window during the test ends with the all-clear",
                  "cB5w",
                  {"00100000", "00000000", "00001000", "00000000"}},
        PanelCase{"closing the window during a coil's test pulse ends with the all-clear",
                  "cB1w",
                  {"00100000", "00000000", "10000000", "00000000"}},
        PanelCase{"\"Ende\" during the test clears everything", "cB5E", {"00100000", "00000000", "00001000", "00000000"}},
        PanelCase{"no test after the window closed", "wB5", {}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Two turnouts (bits 1 to 4), a section (5, 6) and throttle 0 (9 to 16);
// one coil at a time.
constexpr const char* kRunningLayout =
    "bytes 2\nspulen 1\nweiche 2 1 5 5 9 5 9 7 a\nweiche 4 3 15 5 19 5 19 7 b\nagleis 5 6 2 2 8 2 c\n"
    "freg 9 20 1\n";

using WiringOnRunningPanel = PanelTest;

struct LeaveCase {
    const char* name;
    void (*leave)(Panel&);
    const char* lastLatched;  // bits 1 to 16
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class LeavingTheTest : public PanelTest, public ::testing::WithParamInterface<LeaveCase> {};

// However the test is left, no train moves by itself: the speed bits stay
// 0 and the slider shows 0; only a plain end brings the feed back.
TEST_P(LeavingTheTest, NeverStartsATrain) {
    const LeaveCase& c = GetParam();
    {
        Load(kRunningLayout);
        panel.CycleSection(0);
        panel.ChooseDirection(0, Direction::Forward);
        panel.SetStep(0, 20);
        ASSERT_EQ(Latched(1, 16).back(), "0000100001101101");
        const std::size_t before = lines.latches.size();
        panel.BeginWiringTest();
        EXPECT_EQ(state().Throttle(0).step, 0);  // the test's all-clear stopped it
        OutputImage bit;
        bit.Set(7);
        panel.LatchTestImage(bit);
        c.leave(panel);
        EXPECT_EQ(Latched(1, 16).back(), c.lastLatched);
        const std::vector<std::string> speeds = Latched(10, 16);
        for (std::size_t k = before; k < speeds.size(); ++k) EXPECT_EQ(speeds[k], "0000000") << "image " << k;
        EXPECT_EQ(state().Throttle(0).step, 0);
        EXPECT_EQ(state().Throttle(0).readout, "0 / 0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingTheTest,
    ::testing::Values(LeaveCase{"ClosingTheTest", [](Panel& p) { p.EndWiringTest(); }, "0000100000000000"},
                      LeaveCase{"AllOffThenClosing", [](Panel& p) { p.AllOff(), p.EndWiringTest(); },
                                "0000000000000000"},
                      LeaveCase{"ClosingTheWindow", [](Panel& p) { p.WindowClosing(); }, "0000000000000000"},
                      LeaveCase{"Ende", [](Panel& p) { p.Ende(); }, "0000000000000000"}),
    [](const auto& param) { return std::string(param.param.name); });

// The plan shows the leg of the coil pulsed last, whoever pulsed it; a pulse
// that waited for a coil when the test began never went out.
TEST_F(WiringOnRunningPanel, TurnoutsShowTheLegsTheTestLatched) {
    Load(kRunningLayout);
    panel.ThrowTurnout(0);  // turnout 1 to leg 2: its coil on
    panel.ThrowTurnout(1);  // turnout 2 waits for it
    ASSERT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg2);
    panel.BeginWiringTest();
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg1);
    OutputImage coil;
    coil.Set(1);  // turnout 1's leg-1 coil
    panel.LatchTestImage(coil);
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);
    for (int tick = 0; tick < 3 * kPulseTicks; ++tick) panel.PulseTick();
    panel.EndWiringTest();
    for (int tick = 0; tick < 3 * kPulseTicks; ++tick) panel.PulseTick();
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);
    EXPECT_EQ(state().Turnout(1).leg, TurnoutLeg::Leg1);
    for (const std::string& image : Latched(3, 4)) EXPECT_EQ(image, "00") << "turnout 2's coil latched";
}

// Sends that latch later, as the send worker's do.
class HeldSink : public OutputSink {
public:
    void Send(const OutputFrame& frame) override { frames.push_back(frame); }
    void UsePort(const std::function<void()>& operation) override { operation(); }
    std::vector<OutputFrame> frames;
};

// The test's all-clear overtakes a throw's image: the throw is dropped, not
// taken as latched because a later image latched.
TEST_F(WiringOnRunningPanel, AThrowOvertakenByTheTestNeverShowsAsLatched) {
    HeldSink sink;
    Load(kRunningLayout);
    panel.UseSink(sink);
    panel.ThrowTurnout(0);
    panel.BeginWiringTest();
    const OutputFrame& allClear = sink.frames.back();
    panel.ShowLatched({allClear.image, allClear.bitCount, true, "", allClear.port, allClear.sequence, allClear.kind,
                       allClear.load});
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);
    EXPECT_FALSE(state().Pulsing(0));
}

}  // namespace
}  // namespace stellpult::testing
