// DELAY's wait as the panel sees it: how long one wait really lasts (median,
// 99th percentile, worst) and how much CPU it burns, at a short unit and at
// the default one.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "precise_delay.h"

namespace stellpult {
namespace {

double ThreadCpuMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double Percentile(std::vector<double> waits, double fraction) {
    const auto at = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(waits.size() - 1));
    std::nth_element(waits.begin(), waits.begin() + at, waits.end());
    return waits[static_cast<std::size_t>(at)];
}

void BM_Delay(benchmark::State& state) {
    const auto unit = static_cast<double>(state.range(0));
    std::vector<double> waits;
    waits.reserve(static_cast<std::size_t>(state.max_iterations));
    const double cpuBefore = ThreadCpuMicroseconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        WaitMicroseconds(unit);
        waits.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    const double cpu = ThreadCpuMicroseconds() - cpuBefore;
    state.counters["median_us"] = Percentile(waits, 0.5);
    state.counters["p99_us"] = Percentile(waits, 0.99);
    state.counters["worst_us"] = *std::max_element(waits.begin(), waits.end());
    state.counters["cpu_us_per_wait"] = cpu / static_cast<double>(waits.size());
    state.counters["cpu_percent"] = 100 * cpu / std::accumulate(waits.begin(), waits.end(), 0.0);
    // What the panel asks of a wait: within 10 % plus 50 µs of the unit.
    state.counters["allowed_us"] = unit * 1.1 + 50;
}
// Enough waits for a stable 99th percentile; a fixed count keeps runs comparable.
BENCHMARK(BM_Delay)->Arg(100)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Delay)->Arg(1000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stellpult

BENCHMARK_MAIN();
