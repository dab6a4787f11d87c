// Edits on the largest layout the reader accepts: what an editor spends
// between a key press and having the tables to draw again.
#include <benchmark/benchmark.h>

#include <vector>

#include "largest_layout.h"
#include "layout_document.h"
#include "layout_reader.h"

namespace stellpult {
namespace {

// One grid step of one turnout, back and forth, with the tables built anew.
void BM_MoveTurnoutOneStep(benchmark::State& state) {
    LayoutDocument document(LargestLayout());
    const std::vector<ElementRef> turnout{{ElementKind::Turnout, 64}};
    int step = 1;
    for (auto _ : state) {
        const EditOutcome outcome = document.Move(turnout, step, 0);
        if (!outcome) state.SkipWithError(outcome.refusal.c_str());
        step = -step;
        benchmark::DoNotOptimize(document.Records().turnouts()[64]);
    }
}
BENCHMARK(BM_MoveTurnoutOneStep)->Unit(benchmark::kMicrosecond);

// Deleting the first section rewrites every track fed after it; then its undo.
void BM_DeleteSectionAndUndo(benchmark::State& state) {
    LayoutDocument document(LargestLayout());
    const std::vector<ElementRef> section{{ElementKind::Section, 0}};
    for (auto _ : state) {
        const EditOutcome outcome = document.Delete(section);
        if (!outcome) state.SkipWithError(outcome.refusal.c_str());
        document.Apply(*outcome.undo);
        benchmark::DoNotOptimize(document.Records().trackCount);
    }
}
BENCHMARK(BM_DeleteSectionAndUndo)->Unit(benchmark::kMicrosecond);

// A move, then the saved bytes read again by the panel's reader: what a
// check of the edited file costs on top.
void BM_MoveAndPanelReread(benchmark::State& state) {
    LayoutDocument document(LargestLayout());
    const std::vector<ElementRef> turnout{{ElementKind::Turnout, 64}};
    int step = 1;
    for (auto _ : state) {
        document.Move(turnout, step, 0);
        step = -step;
        Layout layout;
        ReadLayoutText(document.Bytes(), layout);
        benchmark::DoNotOptimize(layout.turnoutCount);
    }
}
BENCHMARK(BM_MoveAndPanelReread)->Unit(benchmark::kMicrosecond);

void BM_OpenLargest(benchmark::State& state) {
    const std::string bytes = LargestLayout();
    for (auto _ : state) {
        LayoutDocument document(bytes);
        benchmark::DoNotOptimize(document.Records().trackCount);
    }
}
BENCHMARK(BM_OpenLargest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stellpult

BENCHMARK_MAIN();
