// The worker that shifts images out beside the window: what it coalesces,
// what a stop supersedes, and that the lines are only ever driven from one
// thread at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    if (i.coil) frame.image.Set(kCoilBit);
    if (i.section) frame.image.Set(kSectionBit);
    if (i.reverse) frame.image.Set(kDirectionBit);
    for (int m = 0; m < kSpeedBits; ++m) {
        frame.speedBits.Set(kFirstSpeedBit + m);
        if ((i.speed >> m) & 1) frame.image.Set(kFirstSpeedBit + m);
    }
    return frame;
}

std::string Bits(const OutputImage& image, int bitCount) {
    std::string s;
    for (int k = 1; k <= bitCount; ++k) s.push_back(image.IsSet(k) ? '1' : '0');
    return s;
}
std::string Bits(const OutputFrame& frame) { return Bits(frame.image, frame.bitCount); }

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
    std::vector<std::string> ReportedBits() {
        const std::lock_guard lock(reportMutex);
        std::vector<std::string> out;
        for (const LatchReport& r : reports) out.push_back(Bits(r.image, r.bitCount));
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

struct QueueCase {
    const char* name;
    std::vector<Image> queued;  // behind a running send of speed 0
    std::vector<Image> latched;
};

class Coalescing : public WorkerSinkTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(Coalescing, SkipsOnlySpeedStepsThatALaterImageSupersedes) {
    const QueueCase& c = GetParam();
    HoldFirst({});
    for (const Image& i : c.queued) sink.Send(Frame(i));
    EXPECT_TRUE(sink.Waiting());
    lines.Open();
    sink.WaitIdle();

    std::vector<std::string> expected{Bits(Frame({}))};
    for (const Image& i : c.latched) expected.push_back(Bits(Frame(i)));
    EXPECT_EQ(lines.Latched(), expected);
    EXPECT_EQ(ReportedBits(), expected);
    EXPECT_FALSE(sink.Waiting());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Coalescing,
    ::testing::Values(QueueCase{"speed_steps_end_at_the_last", {{1}, {2}, {3}}, {{3}}},
                      QueueCase{"coil_goes_out_between_speed_steps",
                                {{1}, {1, true}, {2, true}, {3, true}, {3, false}, {4}},
                                {{1, true}, {3, false}, {4}}},
                      QueueCase{"section_goes_out_between_speed_steps",
                                {{1}, {2, false, true}, {3, false, true}},
                                {{2, false, true}, {3, false, true}}},
                      QueueCase{"direction_change_goes_out",
                                {{5}, {0, false, false, true}, {1, false, false, true}},
                                {{0, false, false, true}, {1, false, false, true}}},
                      QueueCase{"coil_on_and_off_both_go_out", {{0, true}, {0, false}}, {{0, true}, {0, false}}},
                      QueueCase{"single_image_waits_and_goes_out", {{7}}, {{7}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WorkerSinkTest, ImagesOfAnotherBitCountAreNeverSkipped) {
    HoldFirst({});
    OutputFrame wider = Frame({1});
    wider.bitCount = 24;
    sink.Send(wider);
    sink.Send(Frame({2}));
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(ReportedBits().size(), 3u);
}

TEST_F(WorkerSinkTest, StopSupersedesTheQueueAndEndsTheRunningSendBeforeItsLatch) {
    HoldFirst({20, false, true});
    sink.Send(Frame({21, true, true}));
    sink.Send(Frame({22, true, true}));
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

TEST_F(WorkerSinkTest, AStopIsNeverSkippedForALaterSpeedStep) {
    HoldFirst({9});
    sink.Send(Frame({}, FrameKind::AllClear));
    sink.Send(Frame({1}));
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(lines.Latched(), (std::vector<std::string>{Bits(Frame({})), Bits(Frame({1}))}));
}

// A coil, section or direction change ends a running send that only changes
// speed, never one that changes more.
TEST_F(WorkerSinkTest, AChangeEndsARunningSpeedStepOnly) {
    sink.Send(Frame({}));
    sink.WaitIdle();
    HoldFirst({1});
    sink.Send(Frame({1, true}));   // ends the speed step
    sink.Send(Frame({1, false}));  // a coil change: never ends the coil image
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(lines.Latched(), (std::vector<std::string>{Bits(Frame({})), Bits(Frame({1, true})), Bits(Frame({1}))}));
}

// A throw waiting behind a send, then section changes, then its pulse's end:
// the throw's own image switches the coil on, the section images behind it
// already have it off.
TEST_F(WorkerSinkTest, APulseEndReachesTheImagesWaitingAfterItsThrow) {
    HoldFirst({});
    sink.Send(Frame({0, true}));
    sink.Send(Frame({0, true, true}));
    sink.Send(Frame({0, true, false}));
    sink.Send(Frame({}, FrameKind::PulseEnd));
    lines.Open();
    sink.WaitIdle();
    EXPECT_EQ(lines.Latched(),
              (std::vector<std::string>{Bits(Frame({})), Bits(Frame({0, true})), Bits(Frame({0, false, true})),
                                        Bits(Frame({})), Bits(Frame({}))}));
}

// A stop ends a send that ends coil pulses only in its first half; past the
// half, the coil goes off at its latch and the stop follows. A pulse end whose
// coil is off already (a later image cleared it) is ended like any send.
TEST_F(WorkerSinkTest, AStopLetsAPulseEndPastItsHalfLatch) {
    struct Case {
        int pause;
        bool coilOn;
        bool letLatch;
    };
    for (const Case c : {Case{1, true, false}, Case{2 * 12 - 1, true, true}, Case{2 * 12 - 1, false, false}}) {
        GatedLines gated;
        WorkerSink worker(gated, [](const LatchReport&) {});
        worker.Send(Frame({0, c.coilOn}));
        worker.WaitIdle();
        gated.ShutAt(c.pause);
        worker.Send(Frame({}, FrameKind::PulseEnd));
        gated.WaitHeld();
        worker.Send(Frame({}, FrameKind::AllClear));
        gated.Open();
        worker.WaitIdle();
        std::vector<std::string> expected{Bits(Frame({0, c.coilOn}))};
        if (c.letLatch) expected.push_back(Bits(Frame({})));
        expected.push_back(std::string(kBits, '0'));
        EXPECT_EQ(gated.Latched(), expected) << "held at pause " << c.pause << ", coil " << c.coilOn;
    }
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

TEST_F(PanelWithSink, MarksSpeedBitsThatNothingElseDrives) {
    // Throttle at bit 9: speed 10..16; turnout legs on bits 12 and 13, a section on 15.
    Load("bytes 3\nfreg 9 1 1\nweiche 13 12 1 1 2 1 2 2 a\nagleis 15 0 1 1 2 2 b\n");
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 3);
    ASSERT_FALSE(sink.frames.empty());
    std::string marked;
    for (int k = 1; k <= 24; ++k) marked.push_back(sink.frames.back().speedBits.IsSet(k) ? '1' : '0');
    EXPECT_EQ(marked, "000000000110010100000000");
    EXPECT_EQ(sink.frames.back().kind, FrameKind::Update);

    panel.AllOff();
    EXPECT_EQ(sink.frames.back().kind, FrameKind::AllClear);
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
    EXPECT_EQ(state().readout, "00100000 ");
    EXPECT_EQ(state().port, PortStatus::Open);

    panel.CycleSection(0);
    panel.ShowLatched({queued.image, queued.bitCount, false, "weg", sink.frames.back().port});
    EXPECT_EQ(state().port, PortStatus::Closed);
    EXPECT_EQ(state().portReason, "weg");
}

}  // namespace
}  // namespace stellpult::testing
