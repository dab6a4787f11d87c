// The real window on the largest layout: a whole load, a reload up to its
// first latch, a pulse of every turnout, and bringing the widgets up to date
// after one operation.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <fstream>

#include "largest_layout.h"
#include "main_window.h"
#include "panel_assembly.h"
#include "panel_session.h"
#include "test_support.h"

namespace stellpult {
namespace {

// Built as the window program builds it (panel_assembly.h), the sends on
// their own thread; Settle() waits for them and their reports where the
// figure includes them.
struct WindowBench {
    WindowBench() {
        dir.Write("gross.txt", LargestLayout());
        dir.Write("paramet.txt", " 0 \r\ngross.txt\r\n");
        window = &panel.AddFace<MainWindow>();
        panel.SendOnOwnThread();
        panel.Start();
        window->show();
        panel.Settle();
    }
    PanelSession& session() const { return panel.session(); }
    testing::ScratchDirectory dir;
    PanelAssembly panel{LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0}, dir.path()};
    MainWindow* window = nullptr;  // one of the assembly's faces
};

void BM_LoadLargestLayout(benchmark::State& state) {
    WindowBench bench;
    for (auto _ : state) {
        bench.session().Run([](Panel& p) { p.ChooseLayoutFile("gross.txt"); });
        bench.panel.Settle();  // its sends, and paint it
    }
    state.counters["turnouts"] = bench.session().panel().state().layout.turnoutCount;
}
BENCHMARK(BM_LoadLargestLayout)->Unit(benchmark::kMillisecond);

// A reload of the layout in use, from the choice in the file list to the
// first latch the layout sees.
void BM_ReloadToFirstLatch(benchmark::State& state) {
    WindowBench bench;
    using Clock = std::chrono::steady_clock;
    // Set on the sending thread, read once it is idle.
    Clock::time_point firstLatch;
    std::atomic<bool> latched = false;
    bench.panel.lines().SetLatchListener([&](const std::vector<bool>&) {
        if (!latched) firstLatch = Clock::now();
        latched = true;
    });
    for (auto _ : state) {
        bench.session().Run([](Panel& p) { p.EndPulses(); });  // the previous load's pulse, not timed
        bench.panel.Settle();
        latched = false;
        const Clock::time_point chosen = Clock::now();
        bench.session().Run([](Panel& p) { p.ChooseLayoutFile("gross.txt"); });
        bench.panel.Settle();  // paint it, untimed
        if (!latched) state.SkipWithError("the reload latched nothing");
        state.SetIterationTime(std::chrono::duration<double>(firstLatch - chosen).count());
    }
}
BENCHMARK(BM_ReloadToFirstLatch)->UseManualTime()->Unit(benchmark::kMillisecond);

// "+" on 127 turnouts: every button turns red, then back.
void BM_PulseAllTurnouts(benchmark::State& state) {
    WindowBench bench;
    for (auto _ : state) {
        bench.session().Run([](Panel& p) { p.ResetTurnouts(); });
        bench.panel.Settle();
        bench.session().Run([](Panel& p) { p.EndPulses(); });
        bench.panel.Settle();
    }
}
BENCHMARK(BM_PulseAllTurnouts)->Unit(benchmark::kMillisecond);

void BM_UpdateAfterOperation(benchmark::State& state) {
    WindowBench bench;
    int i = 0;
    for (auto _ : state) {
        bench.session().Run([&i](Panel& p) { p.CycleSection(i++ % 128); });
        bench.panel.Settle();
    }
}
BENCHMARK(BM_UpdateAfterOperation)->Unit(benchmark::kMicrosecond);

// The widgets' update alone, without the operation's send.
void BM_UpdateOnly(benchmark::State& state) {
    WindowBench bench;
    for (auto _ : state) bench.session().Run([](Panel&) {});
}
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stellpult
