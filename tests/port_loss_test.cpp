// An adapter unplugged while the panel runs, and plugged in again: the loss
// is noticed at once, nothing is sent meanwhile, and the first latch after
// the return is the all-clear that the screen then shows.
#include <cerrno>

#include "panel_fixture.h"
#include "system_reason.h"

namespace stellpult::testing {
namespace {

constexpr const char* kAllClear = "00000000000000000000000000000000";

// How the loss shows first: a line call fails (the node may linger a
// moment), or the device node goes before the next send.
enum class Noticed { AtALineCall, NodeGone };

class PortLoss : public PanelTest {
protected:
    // The layout running: section on throttle 0, the throttle at speed, the
    // turnout thrown to leg 2 and its pulse ended.
    void SetUp() override {
        Load(kSmallLayout);
        panel.ChoosePort(0);
        panel.CycleSection(0);
        panel.ChooseDirection(0, Direction::Forward);
        panel.SetStep(0, 10);
        panel.ThrowTurnout(0);
        for (int tick = 0; tick < 10; ++tick) panel.PulseTick();
        ASSERT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);
        ASSERT_FALSE(state().Pulsing(0));
        lines.Clear();
    }

    void Unplug(int error, Noticed noticed) {
        const std::string reason = "fake:COM1: " + SystemReason(error);
        lines.gone = reason;
        if (noticed == Noticed::AtALineCall) {
            lines.failing = true;
            lines.failure = "fake:COM1: Leitung lie\u00DF sich nicht setzen: " + SystemReason(error);
            panel.CycleSection(0);
        } else {
            ASSERT_TRUE(panel.PortWatchDue());
            panel.WatchPort();
        }
        EXPECT_EQ(state().port, PortStatus::Lost);
        EXPECT_EQ(state().portReason, noticed == Noticed::AtALineCall ? lines.failure : reason);
    }

    void PlugIn() {
        lines.failing = false;
        lines.gone.clear();
        lines.Clear();
    }
};

TEST_F(PortLoss, EachKindOfVanishedDeviceIsLostAndComesBackCleared) {
    for (const int error : {EIO, ENXIO, ENODEV}) {
        for (const Noticed noticed : {Noticed::AtALineCall, Noticed::NodeGone}) {
            SCOPED_TRACE(SystemReason(error) + (noticed == Noticed::NodeGone ? ", node gone" : ", line call"));
            const std::string readoutBefore = state().readout;
            Unplug(error, noticed);
            EXPECT_EQ(state().readout, readoutBefore);  // the last image that really latched

            // Operating on: nothing latches, so nothing is switched on, and
            // the screen does not show it; nothing is sent, no busy loop.
            lines.Clear();
            const PanelState shown = state();
            panel.ThrowTurnout(0);
            EXPECT_FALSE(state().Pulsing(0));
            panel.CycleSection(0);
            panel.SetSectionFeed(0, SectionFeed::Throttle1);
            panel.SetStep(0, 20);
            panel.HandleKey(U'+');
            EXPECT_EQ(state().turnouts, shown.turnouts);
            EXPECT_EQ(state().sections, shown.sections);
            EXPECT_EQ(state().Throttle(0).step, shown.Throttle(0).step);
            for (int tick = 0; tick < 10; ++tick) panel.PulseTick();
            EXPECT_FALSE(panel.PortWatchDue());  // still gone: nothing to do
            panel.WatchPort();
            EXPECT_TRUE(lines.calls.empty());

            PlugIn();
            ASSERT_TRUE(panel.PortWatchDue());
            panel.WatchPort();
            EXPECT_EQ(state().port, PortStatus::Open);
            EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{kAllClear});
            // The screen shows what latched, as after "Alles aus"; the
            // turnout shows the leg it was last pulsed to, its throw while
            // the port was lost never reached it.
            EXPECT_EQ(state().Section(0).feed, SectionFeed::Off);
            EXPECT_EQ(state().Throttle(0).chosen, Direction::Stop);
            EXPECT_EQ(state().Throttle(0).step, 0);
            EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);
            EXPECT_FALSE(state().Pulsing(0));
            EXPECT_EQ(state().readout, "00000000 00000000 00000000 00000000 ");
            EXPECT_FALSE(panel.PortWatchDue());

            // Running again for the next kind.
            panel.CycleSection(0);
            panel.ChooseDirection(0, Direction::Forward);
            panel.SetStep(0, 10);
            lines.Clear();
        }
    }
}

// A pulse that latched before the loss ends on the screen; the coil is
// cleared by the all-clear after the return.
TEST_F(PortLoss, APulseRunningAtTheLossEndsWithTheAllClear) {
    panel.ThrowTurnout(0);
    panel.PulseTick();
    Unplug(EIO, Noticed::AtALineCall);
    for (int tick = 0; tick < 10; ++tick) panel.PulseTick();
    EXPECT_FALSE(state().Pulsing(0));
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);  // its pulse latched
    PlugIn();
    panel.WatchPort();
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{kAllClear});
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);
}

// A throw whose own send finds the port gone never latched: the plan goes
// back to the leg latched last, and nothing of it goes out after the return.
TEST_F(PortLoss, AThrowAtTheSendThatFindsThePortGoneShowsTheLatchedLeg) {
    lines.gone = "fake:COM1: " + SystemReason(EIO);
    lines.failing = true;
    panel.ThrowTurnout(0);
    EXPECT_EQ(state().port, PortStatus::Lost);
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);
    EXPECT_FALSE(state().Pulsing(0));
    EXPECT_EQ(Cells(1, 2), "00");
    PlugIn();
    panel.WatchPort();
    for (int tick = 0; tick < 10; ++tick) panel.PulseTick();
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{kAllClear});
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);
}

// Choosing the entry again while the lamp is red tries at once: still gone,
// it stays lost and watched for; back, it opens and latches the all-clear.
TEST_F(PortLoss, ChoosingTheEntryAgainTriesAtOnce) {
    Unplug(ENODEV, Noticed::NodeGone);
    lines.Clear();
    panel.ChoosePort(0);
    EXPECT_EQ(lines.calls, (std::vector<std::string>{"CLOSECOM", "OPENCOM COM1:"}));
    EXPECT_EQ(state().port, PortStatus::Lost);
    EXPECT_EQ(state().portReason, lines.gone);

    PlugIn();
    panel.ChoosePort(0);
    EXPECT_EQ(state().port, PortStatus::Open);
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{kAllClear});
}

// "Alles aus" and "Ende" while the port is lost: the screen clears, nothing
// is sent, "Ende" ends; the watch stops.
TEST_F(PortLoss, AllOffAndEndeWhileLostSendNothing) {
    Unplug(EIO, Noticed::AtALineCall);
    lines.Clear();
    panel.AllOff();
    EXPECT_EQ(state().Section(0).feed, SectionFeed::Off);
    EXPECT_TRUE(lines.calls.empty());
    panel.Ende();
    EXPECT_EQ(lines.calls, std::vector<std::string>{"CLOSECOM"});
    PlugIn();
    EXPECT_FALSE(panel.PortWatchDue());
}

}  // namespace
}  // namespace stellpult::testing
