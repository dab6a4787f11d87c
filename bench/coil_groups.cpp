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
#include "virtual_sink.h"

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

// What the latches show: how many, the most coils on at once, and when
// the last coil went off.
struct CoilWatch {
    int latches = 0;
    int mostCoilsOn = 0;
    double lastCoilOffAt = 0;
    bool coilsWereOn = false;

    void operator()(const LatchReport& report, double at) {
        ++latches;
        int on = 0;
        for (int k = 1; k <= 2 * kTurnouts; ++k) on += report.image.IsSet(k) ? 1 : 0;
        mostCoilsOn = std::max(mostCoilsOn, on);
        if (on == 0 && coilsWereOn) lastCoilOffAt = at;
        coilsWereOn = on != 0;
    }
};

void Run(int limit, double unit) {
    testing::ScratchDirectory directory;
    directory.Write("anlage.txt", Layout(limit));
    testing::RecordingLines lines;
    testing::RecordingHost host;
    Panel panel(lines, host, directory.path());
    bench::VirtualSink settle(0);
    panel.UseSink(settle);
    panel.ChooseLayoutFile("anlage.txt");
    panel.EndPulses();  // the load's own pulses: not what is measured

    bench::VirtualSink sink(SendMilliseconds(256, unit));
    CoilWatch watch;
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
    panel.TimePulsesByClock([&now] { return bench::VirtualSink::At(now); });
    double nextTick = kTickMs;
    while (busy() && now < 600'000) {
        now += 1;
        sink.RunUntil(now, panel, watch);
        const std::optional<SendClock::time_point> due = panel.NextPulseDue();
        if (now < nextTick && !(due && *due <= bench::VirtualSink::At(now))) continue;
        if (now >= nextTick) nextTick += kTickMs;
        panel.PulseTick();
    }
    sink.RunUntil(now + 10'000, panel, watch);
    std::printf("%-10s %8.1f s  %5d latches  at most %3d coils on at once\n",
                limit == 0 ? "no limit" : ("spulen " + std::to_string(limit)).c_str(), watch.lastCoilOffAt / 1000.0,
                watch.latches, watch.mostCoilsOn);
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
