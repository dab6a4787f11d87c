// A scripted run of "Weichen nochmal stellen" on 127 turnouts (254 coil bits
// of a 256-bit chain), on a virtual clock: the real panel, a sink that
// shifts out as the worker does (one send at a time, the newest image next,
// each taking the send time of its delay unit), the 100 ms pulse timer and
// pulse ends timed to the millisecond.
// Prints, for each coil limit, how long from the click until the last coil
// is latched off, how many images were latched and the most coils on at once.
//
//   build/bench/coil_groups [DELAY_US]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "panel.h"
#include "send_time.h"
#include "test_support.h"

namespace {

using namespace stellpult;

constexpr int kTurnouts = 127;
constexpr double kTickMs = 100;

std::string Layout(int limit) {
    std::string file = "bytes 32\nbreit 96\nhoch 72\n";
    if (limit > 0) file += "spulen " + std::to_string(limit) + "\n";
    for (int i = 0; i < kTurnouts; ++i) {
        const int x = 2 + (i % 16) * 6, y = 2 + (i / 16) * 7;
        file += "weiche " + std::to_string(2 * i + 1) + " " + std::to_string(2 * i + 2) + " " + std::to_string(x) +
                " " + std::to_string(y) + " " + std::to_string(x + 2) + " " + std::to_string(y) + " " +
                std::to_string(x + 2) + " " + std::to_string(y + 2) + " w\n";
    }
    return file;
}

// The worker's timing without its thread: the newest image waits while one
// is shifted out, and latches when its send time is over.
class VirtualSink : public OutputSink {
public:
    explicit VirtualSink(double sendMs) : sendMs_(sendMs) {}
    void Send(const OutputFrame& frame) override {
        if (running_)
            waiting_ = frame;
        else
            Start(frame);
    }
    void UsePort(const std::function<void()>& operation) override { operation(); }
    bool Waiting() const override { return waiting_.has_value(); }

    // Moves the clock to `until`, latching every send that ends by then.
    void RunUntil(double until, Panel& panel) {
        while (running_ && doneAt_ <= until) {
            now_ = doneAt_;
            LatchReport report;
            report.image = running_->image;
            report.bitCount = running_->bitCount;
            report.port = running_->port;
            report.sequence = running_->sequence;
            report.kind = running_->kind;
            report.load = running_->load;
            report.latchedAt = At(doneAt_);
            report.sendTime = std::chrono::duration_cast<SendClock::duration>(
                std::chrono::duration<double, std::milli>(sendMs_));
            report.stages = std::max(running_->bitCount, running_->chainLength);
            running_.reset();
            Observe(report);
            panel.ShowLatched(report);
            if (waiting_) {
                Start(*waiting_);
                waiting_.reset();
            }
        }
        now_ = until;
    }
    bool Idle() const { return !running_ && !waiting_; }
    static SendClock::time_point At(double ms) {
        return SendClock::time_point(
            std::chrono::duration_cast<SendClock::duration>(std::chrono::duration<double, std::milli>(ms)));
    }

    int latches = 0;
    int mostCoilsOn = 0;
    double lastCoilOffAt = 0;

private:
    void Start(const OutputFrame& frame) {
        running_ = frame;
        doneAt_ = now_ + sendMs_;
    }
    void Observe(const LatchReport& report) {
        ++latches;
        int on = 0;
        for (int k = 1; k <= 2 * kTurnouts; ++k) on += report.image.IsSet(k) ? 1 : 0;
        mostCoilsOn = std::max(mostCoilsOn, on);
        if (on == 0 && coilsWereOn_) lastCoilOffAt = now_;
        coilsWereOn_ = on != 0;
    }

    double sendMs_;
    double now_ = 0;
    double doneAt_ = 0;
    std::optional<OutputFrame> running_;
    std::optional<OutputFrame> waiting_;
    bool coilsWereOn_ = false;
};

void Run(int limit, double unit) {
    testing::ScratchDirectory directory;
    directory.Write("anlage.txt", Layout(limit));
    testing::RecordingLines lines;
    testing::RecordingHost host;
    Panel panel(lines, host, directory.path());
    VirtualSink settle(0);
    panel.UseSink(settle);
    panel.ChooseLayoutFile("anlage.txt");
    panel.EndPulses();  // the load's own pulses: not what is measured

    VirtualSink sink(SendMilliseconds(256, unit));
    panel.UseSink(sink);
    panel.ResetTurnouts();  // the click, at 0 ms
    double now = 0;
    const auto busy = [&] {
        for (const TurnoutState& t : panel.state().turnouts)
            if (t.Pulsing() || t.waiting) return true;
        return !sink.Idle();
    };
    // Pulses end by the clock as in the program: at the 100 ms tick, or
    // when the next one is due, whichever comes first.
    panel.TimePulsesByClock([&now] { return VirtualSink::At(now); });
    double nextTick = kTickMs;
    while (busy() && now < 600'000) {
        now += 1;
        sink.RunUntil(now, panel);
        const std::optional<SendClock::time_point> due = panel.NextPulseDue();
        if (now < nextTick && !(due && *due <= VirtualSink::At(now))) continue;
        if (now >= nextTick) nextTick += kTickMs;
        panel.PulseTick();
    }
    sink.RunUntil(now + 10'000, panel);
    std::printf("%-10s %8.1f s  %5d latches  at most %3d coils on at once\n",
                limit == 0 ? "no limit" : ("spulen " + std::to_string(limit)).c_str(), sink.lastCoilOffAt / 1000.0,
                sink.latches, sink.mostCoilsOn);
}

}  // namespace

int main(int argc, char** argv) {
    const double unit = argc > 1 ? std::atof(argv[1]) : 1000.0;
    std::printf("\"Weichen nochmal stellen\", %d turnouts, 256 bits, delay unit %.0f us: one send %.1f ms\n", kTurnouts,
                unit, SendMilliseconds(256, unit));
    std::printf("time from the click until the last coil is latched off:\n");
    for (int limit : {0, 1, 4, 8, 16}) Run(limit, unit);
    return 0;
}
