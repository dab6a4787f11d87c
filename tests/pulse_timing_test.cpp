// Pulses timed by the clock: the image that ends a pulse is handed over one
// send before the pulse is over, so that its latch, not its shifting, ends
// the coil on time. A sink that latches when the test says so, at the time
// and with the send time the test gives.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

using std::chrono::milliseconds;

// Two turnouts: a on bits 1 (leg 2) and 2 (leg 1), b on bits 3 and 4.
constexpr const char* kTwoTurnouts =
    "bytes 1\n"
    "weiche 1 2 5 5 9 5 9 7 a\n"
    "weiche 3 4 5 5 9 5 9 7 b\n";

class HeldSink : public OutputSink {
public:
    void Send(const OutputFrame& frame) override { frames.push_back(frame); }
    void UsePort(const std::function<void()>& operation) override { operation(); }

    std::vector<OutputFrame> frames;
};

class PulseTiming : public PanelTest {
protected:
    // Every send, the load's too, goes to the held sink: only the send
    // times the test gives are seen.
    void Load(const std::string& layout, milliseconds sendTime) {
        panel.UseSink(sink);
        panel.TimePulsesByClock([this] { return now; });
        directory.Write("anlage.txt", layout);
        panel.ChooseLayoutFile("anlage.txt");
        LatchNewest(sendTime);
        panel.EndPulses();
        LatchNewest(sendTime);
    }

    // The newest frame latches now, after a send of `sendTime`.
    void LatchNewest(milliseconds sendTime) {
        ASSERT_FALSE(sink.frames.empty());
        const OutputFrame& frame = sink.frames.back();
        LatchReport report{frame.image, frame.bitCount, true, {}, frame.port, frame.sequence, frame.kind, frame.load};
        report.latchedAt = now;
        report.sendTime = sendTime;
        report.stages = std::max(frame.bitCount, frame.chainLength);
        panel.ShowLatched(report);
    }

    // The coil bits 1 to 4 of the newest frame.
    std::string Coils() const { return FrameCells(sink.frames.back()); }
    static std::string FrameCells(const OutputFrame& frame) {
        std::string s;
        for (int k = 1; k <= 4; ++k) s.push_back(frame.image.IsSet(k) ? '1' : '0');
        return s;
    }

    HeldSink sink;
    SendClock::time_point now{std::chrono::seconds(100)};
};

struct EndCase {
    const char* name;
    int sendMs;   // each send's time
    int dueInMs;  // after the pulse's latch, when its end is handed over
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class PulseEnds : public PulseTiming, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PulseEnds, AreHandedOverOneSendBeforeThePulseIsOver) {
    const EndCase& c = GetParam();
    Load(kTwoTurnouts, milliseconds(c.sendMs));
    panel.ThrowTurnout(0);
    ASSERT_EQ(Coils(), "1000");
    EXPECT_EQ(panel.NextPulseDue(), std::nullopt) << "not latched: its time has not started";
    LatchNewest(milliseconds(c.sendMs));
    const SendClock::time_point latched = now;
    const SendClock::time_point due = latched + milliseconds(c.dueInMs);
    ASSERT_TRUE(panel.NextPulseDue().has_value());
    EXPECT_EQ(std::max(*panel.NextPulseDue(), latched), due);

    const std::size_t sent = sink.frames.size();
    if (c.dueInMs > 0) {
        now = due - milliseconds(1);
        panel.PulseTick();
        EXPECT_EQ(sink.frames.size(), sent) << "ended a millisecond early";
    }
    now = due;
    panel.PulseTick();
    ASSERT_EQ(sink.frames.size(), sent + 1);
    EXPECT_EQ(Coils(), "0000");
    EXPECT_EQ(sink.frames.back().kind, FrameKind::PulseEnd);
    EXPECT_EQ(panel.NextPulseDue(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(SendTimes, PulseEnds,
                         ::testing::Values(EndCase{"a short send", 120, 500 - 120},
                                           EndCase{"a send as long as the pulse", 500, 0},
                                           EndCase{"a send longer than the pulse goes out at once", 600, 0}));

// Only a send of the same length tells how long the end's send takes, and
// only the shortest one: a slower send seen once must not end a coil early.
TEST_F(PulseTiming, TheShortestSendOfTheChainsLengthCounts) {
    Load(kTwoTurnouts, milliseconds(150));
    panel.SendOutputs();
    LatchNewest(milliseconds(300));
    panel.ThrowTurnout(0);
    LatchNewest(milliseconds(200));
    EXPECT_EQ(panel.NextPulseDue(), now + milliseconds(500 - 150));

    // A send of another length (the clear of a longer chain) says nothing
    // about this one's: the ends go out when the pulses are over.
    const SendClock::time_point aLatched = now;
    panel.ThrowTurnout(1);
    sink.frames.back().chainLength = 16;
    LatchNewest(milliseconds(40));
    EXPECT_EQ(panel.NextPulseDue(), aLatched + milliseconds(500));
    // Back at the chain's length, the shorter send of the other length is
    // forgotten.
    now += milliseconds(600);
    panel.PulseTick();
    LatchNewest(milliseconds(200));
    panel.ThrowTurnout(0);
    LatchNewest(milliseconds(200));
    EXPECT_EQ(panel.NextPulseDue(), now + milliseconds(500 - 200));
}

// With one coil at a time, the image that ends the first pulse starts the
// second: handed over a send early, it latches the second coil as the first
// goes off, and the second's time runs from that latch.
TEST_F(PulseTiming, CoilGroupsOverlapAtTheLatch) {
    Load(std::string(kTwoTurnouts) + "spulen 1\n", milliseconds(100));
    panel.ThrowTurnout(0);
    panel.ThrowTurnout(1);
    EXPECT_EQ(Coils(), "1000");
    LatchNewest(milliseconds(100));
    now += milliseconds(400);
    panel.PulseTick();
    EXPECT_EQ(Coils(), "0010");
    now += milliseconds(100);
    LatchNewest(milliseconds(100));
    EXPECT_EQ(panel.NextPulseDue(), now + milliseconds(400));
}

// A repeated press while the coil is on never stretches its pulse.
TEST_F(PulseTiming, APressWhileThePulseRunsKeepsItsTime) {
    Load(kTwoTurnouts, milliseconds(100));
    panel.ThrowTurnout(0);
    LatchNewest(milliseconds(100));
    const auto due = panel.NextPulseDue();
    now += milliseconds(300);
    panel.ResetTurnouts();
    LatchNewest(milliseconds(100));
    EXPECT_EQ(panel.NextPulseDue(), due);
}

}  // namespace
}  // namespace stellpult::testing
