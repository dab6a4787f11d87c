// The real window on the largest layout: a whole load, and bringing the
// widgets up to date after one operation.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <fstream>

#include "test_support.h"
#include "largest_layout.h"
#include "main_window.h"
#include "port_line_library.h"

namespace stellpult {
namespace {

struct WindowBench {
    WindowBench() {
        dir.Write("gross.txt", LargestLayout());
        dir.Write("paramet.txt", " 0 \r\ngross.txt\r\n");
        window.Start();
        window.show();
        QCoreApplication::processEvents();
    }
    PortLineLibrary lines{LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0}};
    testing::ScratchDirectory dir;
    MainWindow window{lines, dir.path()};
};

void BM_LoadLargestLayout(benchmark::State& state) {
    WindowBench bench;
    for (auto _ : state) {
        bench.window.Run([](Panel& p) { p.ChooseLayoutFile("gross.txt"); });
        QCoreApplication::processEvents();  // and paint it
    }
    state.counters["turnouts"] = bench.window.panel().state().layout.TurnoutCount;
}
BENCHMARK(BM_LoadLargestLayout)->Unit(benchmark::kMillisecond);

void BM_UpdateAfterOperation(benchmark::State& state) {
    WindowBench bench;
    int i = 0;
    for (auto _ : state) {
        bench.window.Run([&i](Panel& p) { p.CycleSection(i++ % 128); });
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_UpdateAfterOperation)->Unit(benchmark::kMicrosecond);

// The widgets' update alone, without the operation's send.
void BM_UpdateOnly(benchmark::State& state) {
    WindowBench bench;
    for (auto _ : state) bench.window.Run([](Panel&) {});
}
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stellpult

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
