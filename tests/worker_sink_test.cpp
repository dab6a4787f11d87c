// The worker that shifts images out beside the window: what it coalesces,
// what a stop supersedes, and that the lines are only ever driven from one
// thread at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "panel_fixture.h"
#include "test_support.h"
#include "worker_sink.h"

namespace stellpult::testing {
namespace {

// 16 bits: coil 1, section 3, direction 9 and speed 10..16.
constexpr int kBits = 16;
constexpr int kCoilBit = 1;
constexpr int kSectionBit = 3;
constexpr int kDirectionBit = 9;
constexpr int kFirstSpeedBit = 10;

struct Image {
    int speed = 0;
    bool coil = false;
    bool section = false;
    bool reverse = false;
};

OutputFrame Frame(const Image& i, FrameKind kind = FrameKind::Update) {
    OutputFrame frame;
    frame.bitCount = kBits;
    frame.kind = kind;
    frame.throttles = {{kDirectionBit, kFirstSpeedBit, kSpeedBits}};
    frame.coilBits.Set(kCoilBit);
    if (i.coil) frame.image.Set(kCoilBit);
    if (i.section) frame.image.Set(kSectionBit);
    if (i.reverse) frame.image.Set(kDirectionBit);
    for (int m = 0; m < kSpeedBits; ++m) {
        if ((i.speed >> m) & 1) frame.image.Set(kFirstSpeedBit + m);
    }
    return frame;
}

std::string Bits(const OutputFrame& frame) { return BitText(frame.image, 1, frame.bitCount); }

// The recording fake behind a gate: while the gate is shut, a send stops at
// its first pause, so the test can queue images behind it. Notes when two
// threads drive the lines at once.
class GatedLines : public LineLibrary {
public:
    int OpenPort(std::string_view name) override {
        return Guarded([&] { return inner.OpenPort(name); });
    }
    void ClosePort() override {
        Guarded([&] {
            inner.ClosePort();
            return 0;
        });
    }
    bool SetData(int level) override {
        return Guarded([&] { return inner.SetData(level); });
    }
    bool SetClock(int level) override {
        return Guarded([&] { return inner.SetClock(level); });
    }
    bool SetLatch(int level) override {
        return Guarded([&] { return inner.SetLatch(level); });
    }
    void Wait(double units) override {
        Guarded([&] {
            inner.Wait(units);
            return 0;
        });
        std::unique_lock lock(gateMutex_);
        if (shutAt_ > 0 && --shutAt_ == 0) shut_ = true;
        if (shut_) {
            held_ = true;
            gate_.notify_all();
            gate_.wait(lock, [this] { return !shut_; });
            held_ = false;
        }
    }
    std::string LastReason() const override { return inner.LastReason(); }
    std::string DeviceFor(std::string_view name) const override { return inner.DeviceFor(name); }

    void Shut() {
        const std::lock_guard lock(gateMutex_);
        shut_ = true;
    }
    // Shuts at the n-th pause from now: two pauses to a bit.
    void ShutAt(int pause) {
        const std::lock_guard lock(gateMutex_);
        shutAt_ = pause;
    }
    void WaitHeld() {
        std::unique_lock lock(gateMutex_);
        gate_.wait(lock, [this] { return held_; });
    }
    void Open() {
        {
            const std::lock_guard lock(gateMutex_);
            shut_ = false;
        }
        gate_.notify_all();
    }
    std::vector<std::string> Calls() {
        const std::lock_guard lock(callMutex_);
        return inner.calls;
    }
    // The latched images, cut to the bits sent.
    std::vector<std::string> Latched() {
        const std::lock_guard lock(callMutex_);
        std::vector<std::string> out;
        for (const std::string& s : inner.LatchedStrings()) out.push_back(s.substr(0, kBits));
        return out;
    }

    RecordingLines inner;
    std::atomic<bool> overlapped{false};

private:
    template <typename F>
    std::invoke_result_t<F> Guarded(F call) {
        if (inside_.fetch_add(1) != 0) overlapped = true;
        std::lock_guard lock(callMutex_);
        auto result = call();
        inside_.fetch_sub(1);
        return result;
    }
    std::atomic<int> inside_{0};
    std::mutex callMutex_;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool shut_ = false;
    int shutAt_ = 0;
    bool held_ = false;
};

class WorkerSinkTest : public ::testing::Test {
protected:
    // Starts `first` and holds it at its first pause.
    void HoldFirst(const Image& first) {
        lines.Shut();
        sink.Send(Frame(first));
        lines.WaitHeld();
    }
    // After a 16-bit image, a 24-bit one on boards known to be
    // `chainLength` long, and a stop of the new length while the clear of
    // the old length is held at its first pause.
    void SwitchToWiderLayoutWithAStop(int chainLength) {
        sink.Send(Frame({3, false, true}));
        sink.WaitIdle();
        OutputFrame wider = Frame({1, true});
        wider.bitCount = 24;
        wider.chainLength = chainLength;
        lines.Shut();
        sink.Send(wider);
        lines.WaitHeld();
        OutputFrame stop = Frame({}, FrameKind::AllClear);
        stop.bitCount = 24;
        stop.chainLength = chainLength;
        sink.Send(stop);
        lines.Open();
        sink.WaitIdle();
    }
    std::vector<std::string> ReportedBits() {
        const std::lock_guard lock(reportMutex);
        std::vector<std::string> out;
        for (const LatchReport& r : reports) out.push_back(BitText(r.image, 1, r.bitCount));
        return out;
    }

    GatedLines lines;
    std::mutex reportMutex;
    std::vector<LatchReport> reports;
    WorkerSink sink{lines, [this](const LatchReport& r) {
                        const std::lock_guard lock(reportMutex);
                        reports.push_back(r);
                    }};
};

struct OrderCase {
    const char* name;
    Image latched;              // what the outputs hold
    Image running;              // the send held at its first pause
    std::vector<Image> wanted;  // handed over while it is held, in order
    std::vector<Image> after;   // latched after `latched`, in order
};

class Ordering : public WorkerSinkTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Ordering, LatestWinsWithinTheRules) {
    const OrderCase& c = GetParam();
    sink.Send(Frame(c.latched));
    sink.WaitIdle();
    HoldFirst(c.running);
    for (const Image& i : c.wanted) sink.Send(Frame(i));
    lines.Open();
    sink.WaitIdle();

    std::vector<std::string> expected{Bits(Frame(c.latched))};
    for (const Image& i : c.after) expected.push_back(Bits(Frame(i)));
    EXPECT_EQ(lines.Latched(), expected);
    EXPECT_EQ(ReportedBits(), expected);
    EXPECT_FALSE(sink.Waiting());
}

INSTANTIATE_TEST_SUITE_P(Cases, Ordering,
                         ::testing::Values(OrderCase{"the_newest_image_goes_out",
                                                     {},
                                                     {1},
                                                     {{2}, {3, false, true}, {4, false, true}},
                                                     {{1}, {4, false, true}}},
                                           // The coil ended while the send still carried it: broken off.
                                           OrderCase{"a_coil_end_breaks_off_a_send_that_keeps_it",
                                                     {0, true},
                                                     {0, true, true},
                                                     {{0, false, true}},
                                                     {{0, false, true}}},
                                           // Thrown back and forth while the first pulse is latched: off first.
                                           OrderCase{"a_coil_set_again_latches_off_first",
                                                     {0, true},
                                                     {1, true},
                                                     {{1, false}, {2, true}},
                                                     {{2, false}, {2, true}}},
                                           // A direction flip under speed: the speed goes to 0 first.
                                           OrderCase{"a_direction_never_flips_under_speed",
                                                     {5},
                                                     {6},
                                                     {{7, false, false, true}},
                                                     {{6}, {0, false, false, true}, {7, false, false, true}}},
                                           OrderCase{"a_direction_flips_at_speed_zero",
                                                     {0},
                                                     {0, false, true},
                                                     {{3, false, true, true}},
                                                     {{0, false, true}, {3, false, true, true}}}),
                         [](const auto& test) { return std::string(test.param.name); });

// A new chain length: a clear of the old length latches first, and a stop
// does not break it off.
TEST_F(WorkerSinkTest, ANewChainLengthLatchesAClearOfTheOldOneFirst) {
    SwitchToWiderLayoutWithAStop(0);
    const std::vector<std::string> calls = lines.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "TXD 1"), 3);
    EXPECT_EQ(ReportedBits(),
              (std::vector<std::string>{Bits(Frame({3, false, true})), std::string(kBits, '0'), std::string(24, '0')}));
}

// Boards as long as the new layout: the clear of the old length runs over
// every stage already, and a stop of the new length joins it, no second send.
TEST_F(WorkerSinkTest, AStopJoinsARunningClearOfTheOldLengthOverAsManyStages) {
    SwitchToWiderLayoutWithAStop(24);  // the clear of the old length runs over 24 stages
    const std::vector<std::string> calls = lines.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "TXD 1"), 2);
    EXPECT_EQ(ReportedBits(), (std::vector<std::string>{Bits(Frame({3, false, true})), std::string(24, '0')}));
    const std::lock_guard lock(reportMutex);
    EXPECT_EQ(reports.back().kind, FrameKind::AllClear);
}

TEST_F(WorkerSinkTest, StopEndsTheRunningSendBeforeItsLatchAndLatchesNext) {
    HoldFirst({20, false, true});
    sink.Send(Frame({21, true, true}));
    sink.Send(Frame({}, FrameKind::AllClear));
    lines.Open();
    sink.WaitIdle();

    // Only the all-clear image reached the outputs.
    EXPECT_EQ(lines.Latched(), std::vector<std::string>{std::string(kBits, '0')});
    EXPECT_EQ(ReportedBits(), std::vector<std::string>{std::string(kBits, '0')});
    // The running send stopped after the bit it was on, without a latch.
    const std::vector<std::string> calls = lines.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "TXD 1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RTS 1"), 1 + kBits);
}

// A held "-" or a double click: the all-clear that runs is never restarted.
TEST_F(WorkerSinkTest, FurtherStopsWhileOneRunsChangeNothing) {
    sink.Send(Frame({9}));
    sink.WaitIdle();
    lines.ShutAt(2 * kBits - 2);
    sink.Send(Frame({}, FrameKind::AllClear));
    lines.WaitHeld();
    for (int i = 0; i < 5; ++i) sink.Send(Frame({}, FrameKind::AllClear));
    lines.Open();
    sink.WaitIdle();
    const std::vector<std::string> calls = lines.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RTS 1"), 2 * kBits);
    EXPECT_EQ(ReportedBits().size(), 2u);
}

// The send that ends a latched coil always latches: a stop in the middle of
// a coil group, or throws in a chain, would otherwise keep that coil on for
// one more send at every break-off.
TEST_F(WorkerSinkTest, AStopNeverBreaksOffTheSendThatEndsACoil) {
    sink.Send(Frame({3, true}));
    sink.WaitIdle();
    HoldFirst({3});  // the pulse's end
    sink.Send(Frame({}, FrameKind::AllClear));
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(ReportedBits(),
              (std::vector<std::string>{Bits(Frame({3, true})), Bits(Frame({3})), std::string(kBits, '0')}));
}

TEST_F(WorkerSinkTest, ThrowsInAChainNeverBreakOffTheSendThatEndsACoil) {
    const auto coils = [](std::initializer_list<int> on) {
        OutputFrame frame;
        frame.bitCount = kBits;
        for (int bit : {1, 2, 4}) frame.coilBits.Set(bit);
        for (int bit : on) frame.image.Set(bit);
        return frame;
    };
    sink.Send(coils({1}));  // q's pulse
    sink.WaitIdle();
    lines.Shut();
    sink.Send(coils({2}));  // q's pulse ends, w's starts
    lines.WaitHeld();
    sink.Send(coils({4}));  // w thrown again before its latch
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(ReportedBits(),
              (std::vector<std::string>{Bits(coils({1})), Bits(coils({2})), Bits(coils({4}))}));
}

TEST_F(WorkerSinkTest, AStopIsNeverSkippedForALaterSpeedStep) {
    HoldFirst({9});
    sink.Send(Frame({}, FrameKind::AllClear));
    sink.Send(Frame({1}));
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(lines.Latched(), (std::vector<std::string>{Bits(Frame({})), Bits(Frame({1}))}));
}

// A quit: what waits is dropped, a running send that is not a clear is
// broken off, and at most one clearing image follows, so that the program
// ends within one send.
struct QuitCase {
    const char* name;
    Image latched;                   // what the outputs hold
    OutputFrame running;             // held at its first pause at the quit
    std::vector<OutputFrame> before; // handed over while it is held, before the quit
    std::vector<std::string> after;  // latched after `latched`, in order
};

OutputFrame Wide(OutputFrame frame) {
    frame.bitCount = 24;
    return frame;
}

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Quitting : public WorkerSinkTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quitting, LatchesAtMostOneClearingImage) {
    const QuitCase& c = GetParam();
    sink.Send(Frame(c.latched));
    sink.WaitIdle();
    lines.Shut();
    sink.Send(c.running);
    lines.WaitHeld();
    for (const OutputFrame& f : c.before) sink.Send(f);
    sink.Quit();
    // What the panel hands over as it closes: the pulses end.
    Image pulsesEnded = c.latched;
    pulsesEnded.coil = false;
    sink.Send(Frame(pulsesEnded, FrameKind::PulseEnd));
    lines.Open();
    sink.WaitIdle();

    std::vector<std::string> expected{Bits(Frame(c.latched))};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(ReportedBits(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Quitting,
    ::testing::Values(
        // The coil of the running throw never latches, so nothing need end it.
        QuitCase{"a_running_throw_is_broken_off", {2}, Frame({2, true}), {}, {}},
        QuitCase{"the_latched_coil_goes_off", {2, true}, Frame({3, true}), {Frame({3, true, true})}, {Bits(Frame({2}))}},
        // A clear that runs latches; a stop of the new length after a layout
        // switch adds nothing to it.
        QuitCase{"a_running_stop_covers_a_waiting_one",
                 {3, false, true},
                 Frame({}, FrameKind::AllClear),
                 {Wide(Frame({}, FrameKind::AllClear))},
                 {std::string(kBits, '0')}},
        QuitCase{"a_running_clear_of_the_old_length_covers_a_waiting_stop",
                 {3, true, true},
                 Wide(Frame({1})),
                 {Wide(Frame({}, FrameKind::AllClear))},
                 {std::string(kBits, '0')}},
        // A stop of the new length over every stage of the old one needs no
        // clear of the old length before it.
        QuitCase{"a_stop_of_the_new_length_clears_the_old_one",
                 {3, false, true},
                 Frame({4, false, true}),
                 {Wide(Frame({}, FrameKind::AllClear))},
                 {std::string(24, '0')}}),
    [](const auto& test) { return std::string(test.param.name); });

// The image that ends a pulse runs at the quit: it latches, and is not
// broken off only to be sent again, which would keep the coil on longer.
TEST_F(WorkerSinkTest, ASendThatEndsACoilLatchesAtTheQuit) {
    sink.Send(Frame({2, true}));
    sink.WaitIdle();
    lines.Shut();
    sink.Send(Frame({2}, FrameKind::PulseEnd));
    lines.WaitHeld();
    sink.Quit();
    sink.Send(Frame({2}, FrameKind::PulseEnd));
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(ReportedBits(), (std::vector<std::string>{Bits(Frame({2, true})), Bits(Frame({2}))}));
    const std::vector<std::string> calls = lines.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RTS 1"), 2 * kBits);
}

// The port failed: a quit does not try it again for the latched coil.
TEST_F(WorkerSinkTest, AfterAFailedSendAQuitSendsNothingMore) {
    sink.Send(Frame({2, true}));
    sink.WaitIdle();
    lines.inner.failing = true;
    sink.Send(Frame({3, true}));
    sink.WaitIdle();
    lines.inner.failing = false;
    sink.Quit();
    sink.Send(Frame({2}, FrameKind::PulseEnd));
    sink.WaitIdle();
    EXPECT_EQ(ReportedBits(), (std::vector<std::string>{Bits(Frame({2, true})), Bits(Frame({3, true}))}));
}

// "Ende": the port closes only after the all-clear latch, and never while a
// send drives the lines.
TEST_F(WorkerSinkTest, PortOperationWaitsForTheLatchesBeforeIt) {
    HoldFirst({3, true});
    sink.Send(Frame({}, FrameKind::AllClear));
    std::atomic<bool> closed{false};
    std::thread ende([&] {
        sink.UsePort([&] { lines.ClosePort(); });
        closed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(closed);  // still behind the held send
    lines.Open();
    ende.join();

    const std::vector<std::string> calls = lines.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "CLOSECOM");
    EXPECT_EQ(calls[calls.size() - 2], "TXD 0");
    EXPECT_EQ(lines.Latched(), std::vector<std::string>{std::string(kBits, '0')});
    EXPECT_FALSE(lines.overlapped);
}

// The quit's close: handed over without waiting, run once the sends before
// it are out; the sink's end waits for it rather than breaking a send off.
TEST_F(WorkerSinkTest, APortOperationAfterTheSendsNeitherWaitsNorIsLost) {
    GatedLines gated;
    auto worker = std::make_unique<WorkerSink>(gated, [](const LatchReport&) {});
    gated.Shut();
    worker->Send(Frame({3, true}));
    gated.WaitHeld();
    worker->Send(Frame({}, FrameKind::AllClear));
    worker->AfterSends([&gated] { gated.ClosePort(); });
    EXPECT_FALSE(worker->Idle());  // handed over, not run: the caller went on
    std::thread opener([&gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gated.Open();
    });
    worker.reset();
    opener.join();

    const std::vector<std::string> calls = gated.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "CLOSECOM");
    EXPECT_EQ(gated.Latched(), std::vector<std::string>{std::string(kBits, '0')});
    EXPECT_FALSE(gated.overlapped);
}

TEST_F(WorkerSinkTest, AFailedSendIsReportedWithItsReason) {
    lines.inner.failing = true;
    sink.Send(Frame({1}));
    sink.WaitIdle();
    const std::lock_guard lock(reportMutex);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].ok);
    EXPECT_EQ(reports[0].reason, "Ger\u00E4t abgezogen");
}

// The panel's side: which bits it marks as speed only, and that the
// read-out and the lamp follow the latches, not the queue.
class CapturingSink : public OutputSink {
public:
    void Send(const OutputFrame& frame) override { frames.push_back(frame); }
    void UsePort(const std::function<void()>& operation) override { operation(); }
    std::vector<OutputFrame> frames;
};

class PanelWithSink : public PanelTest {
protected:
    void SetUp() override { panel.UseSink(sink); }
    CapturingSink sink;
};

TEST_F(PanelWithSink, FramesNameTheThrottleAndCoilBits) {
    // Throttle at bit 9: direction 9, speed 10..16; turnout legs on bits 12 and 13.
    Load("bytes 3\nfreg 9 1 1\nweiche 13 12 1 1 2 1 2 2 a\nagleis 15 0 1 1 2 2 b\n");
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 3);
    ASSERT_FALSE(sink.frames.empty());
    const OutputFrame& frame = sink.frames.back();
    ASSERT_EQ(frame.throttles.size(), 1u);
    EXPECT_EQ(frame.throttles[0].directionBit, 9);
    EXPECT_EQ(frame.throttles[0].firstSpeedBit, 10);
    EXPECT_EQ(frame.throttles[0].speedBitCount, kSpeedBits);
    EXPECT_EQ(BitText(frame.coilBits, 1, 24), "000000000001100000000000");
    EXPECT_EQ(frame.kind, FrameKind::Update);
    EXPECT_GT(frame.sequence, sink.frames.front().sequence);

    panel.AllOff();
    EXPECT_EQ(sink.frames.back().kind, FrameKind::AllClear);
}

// A throw that an all-clear dropped before its latch is not shown as done,
// and its pulse time counts only from its latch.
TEST_F(PanelWithSink, ATurnoutShowsTheLegLatchedLast) {
    Load("bytes 1\nweiche 2 1 1 1 2 1 2 2 a\n");
    auto latch = [&](const OutputFrame& f) {
        panel.ShowLatched({f.image, f.bitCount, true, "", f.port, f.sequence, f.kind, f.load});
    };
    latch(sink.frames.back());  // the load's pulse
    panel.EndPulses();
    latch(sink.frames.back());
    panel.ThrowTurnout(0);
    const OutputFrame first = sink.frames.back();
    for (int i = 0; i < 10; ++i) panel.PulseTick();
    EXPECT_TRUE(state().Pulsing(0));  // not latched yet: its time has not begun
    latch(first);
    for (int i = 0; i < kPulseTicks; ++i) panel.PulseTick();
    EXPECT_FALSE(state().Pulsing(0));
    latch(sink.frames.back());
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);

    panel.ThrowTurnout(0);
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);  // commanded
    panel.AllOff();
    latch(sink.frames.back());  // the throw never latched
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);
    EXPECT_FALSE(state().Pulsing(0));
}

TEST_F(PanelWithSink, ReadoutAndLampFollowTheLatches) {
    Load("bytes 1\nagleis 3 0 1 1 2 2 a\n");
    panel.ChoosePort(0);
    const std::string before = state().readout;
    panel.CycleSection(0);
    EXPECT_EQ(state().readout, before);  // queued, not latched yet
    const OutputFrame queued = sink.frames.back();

    // A failure reported for the port closed since leaves the new one green.
    panel.ChoosePort(1);
    panel.ShowLatched({queued.image, queued.bitCount, false, "weg", queued.port});
    EXPECT_EQ(state().readout, before);  // a failed send latched nothing for sure
    EXPECT_EQ(state().port, PortStatus::Open);

    panel.CycleSection(0);
    panel.ShowLatched({queued.image, queued.bitCount, false, "weg", sink.frames.back().port});
    EXPECT_EQ(state().port, PortStatus::Lost);
    EXPECT_EQ(state().portReason, "weg");
}

}  // namespace
}  // namespace stellpult::testing
