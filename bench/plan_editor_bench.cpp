// The plan editor on the largest layout: one arrow-key move, from the key
// to the canvas painted again, with the checker's re-check, the findings,
// the output map and the property panel brought up to date on the way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include "editor_window.h"
#include "largest_layout.h"

namespace stellpult {
namespace {

void BM_EditorMoveRecheckRepaint(benchmark::State& state) {
    EditorWindow window(LayoutDocument(LargestLayout()), "gross.txt");
    window.show();
    QCoreApplication::processEvents();
    PlanCanvas& canvas = window.canvas();
    canvas.Select({{ElementKind::Section, 64}});
    int step = 1;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, step > 0 ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &key);
        canvas.repaint();  // painted now, not at the next event loop turn
        step = -step;
    }
    state.counters["lines"] = static_cast<double>(window.model().document().Lines().size());
    state.counters["findings"] = static_cast<double>(window.model().check().findings.size());
}
BENCHMARK(BM_EditorMoveRecheckRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stellpult
