// The panel's own cost per send, on the simulated chain and on a real port.
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "largest_layout.h"
#include "panel.h"
#include "port_line_library.h"
#include "posix_port.h"
#include "precise_delay.h"
#include "test_support.h"

namespace stellpult {
namespace {

using testing::RecordingHost;
using testing::ScratchDirectory;

// A panel on `device` with a chain of `bytes` bytes, every other section fed.
struct Bench {
    Bench(const std::string& device, int bytes)
        : lines(LineSettings{.com1Device = device, .delayUnitMicroseconds = 0}) {
        std::string layout = LargestLayout();
        layout.replace(0, layout.find('\n'), "bytes " + std::to_string(bytes));
        dir.Write("gross.txt", layout);
        panel.ChooseLayoutFile("gross.txt");
        panel.ChoosePort(0);
        panel.EndPulses();
        for (int i = 0; i < 128; i += 2) panel.CycleSection(i);
    }
    PortLineLibrary lines;
    RecordingHost host;
    ScratchDirectory dir;
    Panel panel{lines, host, dir.path()};
};

void BM_SendOutputsSimulated(benchmark::State& state) {
    Bench bench("sim", static_cast<int>(state.range(0)) / 8);
    for (auto _ : state) bench.panel.SendOutputs();
    state.counters["bits"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SendOutputsSimulated)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// On a real port: system calls per send and time per call, beside the send
// itself. The panel's own share is the send time less the calls' time.
void BM_SendOutputsRealPort(benchmark::State& state) {
    const char* env = std::getenv("STELLPULT_TEST_TTY");
    const std::string device = env && *env ? env : "/dev/ttyS0";
    std::string reason;
    if (!PosixPort::Open(device, reason)) {
        state.SkipWithError(("no serial port: " + reason).c_str());
        return;
    }
    Bench bench(device, static_cast<int>(state.range(0)) / 8);
    const auto* port = dynamic_cast<const PosixPort*>(bench.lines.backend());
    if (!port) {
        state.SkipWithError("the port did not open");
        return;
    }
    const long callsBefore = port->systemCalls();
    for (auto _ : state) bench.panel.SendOutputs();
    const double sends = static_cast<double>(state.iterations());
    const double calls = static_cast<double>(port->systemCalls() - callsBefore) / sends;
    state.counters["calls_per_send"] = calls;

    // Time of the bare line calls, to split the send into system and panel time.
    int fd = port->descriptor();
    const int rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    int bits = TIOCM_RTS;
    for (int i = 0; i < rounds; ++i) ::ioctl(fd, (i % 2) ? TIOCMBIC : TIOCMBIS, &bits);
    const double perCall =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
    state.counters["us_per_call"] = perCall;
    state.counters["us_in_calls_per_send"] = perCall * calls;
}
BENCHMARK(BM_SendOutputsRealPort)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// How long Wait(1) really waits at the default unit of 1000 µs; the target
// is within 10 % plus 50 µs above it.
void BM_DelayOneUnit(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        WaitMicroseconds(static_cast<double>(state.range(0)));
        const double waited =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, waited);
    }
    state.counters["worst_us"] = worst;
    state.counters["allowed_us"] = static_cast<double>(state.range(0)) * 1.1 + 50;
}
BENCHMARK(BM_DelayOneUnit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stellpult

BENCHMARK_MAIN();
