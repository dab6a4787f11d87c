// The plan editor on the largest layout: each kind of edit and its undo,
// from the key or the field to the window painted again, with the checker's
// re-check, the findings, the output map and the property panel brought up
// to date on the way. One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QUndoStack>
#include <functional>

#include "editor_window.h"
#include "largest_layout.h"

namespace stellpult {
namespace {

struct Editor {
    Editor() : window(LayoutDocument(LargestLayout()), "gross.txt") {
        window.show();
        QCoreApplication::processEvents();
    }
    void Key(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window.canvas(), &press);
    }
    // Painted now, not at the next turn of the event loop: the canvas and
    // the docks whose contents changed.
    void Paint() {
        window.canvas().repaint();
        QCoreApplication::processEvents();
    }
    void Count(benchmark::State& state) {
        state.counters["lines"] = static_cast<double>(window.model().document().Lines().size());
        state.counters["findings"] = static_cast<double>(window.model().check().findings.size());
    }
    EditorWindow window;
};

// Times `timed` and its painting; `between` (not timed) sets up the next one.
void Alternate(benchmark::State& state, Editor& editor, const std::function<void()>& timed,
               const std::function<void()>& between) {
    for (auto _ : state) {
        timed();
        editor.Paint();
        state.PauseTiming();
        between();
        editor.Paint();
        state.ResumeTiming();
    }
    editor.Count(state);
}

void BM_EditorMoveRecheckRepaint(benchmark::State& state) {
    Editor editor;
    editor.window.canvas().Select({{ElementKind::Section, 64}});
    int step = 1;
    for (auto _ : state) {
        editor.Key(step > 0 ? Qt::Key_Right : Qt::Key_Left);
        editor.Paint();
        step = -step;
    }
    editor.Count(state);
}
BENCHMARK(BM_EditorMoveRecheckRepaint)->Unit(benchmark::kMillisecond);

// A turnout with tracks at its legs, so that they move along.
void BM_EditorMoveUndo(benchmark::State& state) {
    Editor editor;
    editor.window.canvas().Select({{ElementKind::Turnout, 64}});
    QUndoStack& undo = editor.window.undoStack();
    editor.Key(Qt::Key_Down);
    Alternate(
        state, editor, [&] { undo.undo(); }, [&] { editor.Key(Qt::Key_Down); });
}
BENCHMARK(BM_EditorMoveUndo)->Unit(benchmark::kMillisecond);

// A coil bit typed into the panel, onto a bit another element drives: the
// findings and the output map change.
void BM_EditorBitChange(benchmark::State& state) {
    Editor editor;
    editor.window.canvas().Select({{ElementKind::Turnout, 20}});
    auto* bit = editor.window.findChild<QSpinBox*>(QStringLiteral("firstBit"));
    const int was = bit->value();
    QUndoStack& undo = editor.window.undoStack();
    Alternate(
        state, editor, [&] { bit->setValue(was == 3 ? 4 : 3); }, [&] { undo.undo(); });
}
BENCHMARK(BM_EditorBitChange)->Unit(benchmark::kMillisecond);

void BM_EditorBitChangeUndo(benchmark::State& state) {
    Editor editor;
    editor.window.canvas().Select({{ElementKind::Turnout, 20}});
    auto* bit = editor.window.findChild<QSpinBox*>(QStringLiteral("firstBit"));
    const int was = bit->value();
    QUndoStack& undo = editor.window.undoStack();
    Alternate(
        state, editor, [&] { undo.undo(); }, [&] { bit->setValue(was == 3 ? 4 : 3); });
}
BENCHMARK(BM_EditorBitChangeUndo)->Unit(benchmark::kMillisecond);

// Deleting a section renumbers the feeds of the tracks after it.
void BM_EditorDelete(benchmark::State& state) {
    Editor editor;
    QUndoStack& undo = editor.window.undoStack();
    const auto select = [&] { editor.window.canvas().Select({{ElementKind::Section, 10}}); };
    select();
    Alternate(
        state, editor, [&] { editor.Key(Qt::Key_Delete); },
        [&] {
            undo.undo();
            select();
        });
}
BENCHMARK(BM_EditorDelete)->Unit(benchmark::kMillisecond);

void BM_EditorDeleteUndo(benchmark::State& state) {
    Editor editor;
    QUndoStack& undo = editor.window.undoStack();
    const auto remove = [&] {
        editor.window.canvas().Select({{ElementKind::Section, 10}});
        editor.Key(Qt::Key_Delete);
    };
    remove();
    editor.Paint();
    Alternate(
        state, editor, [&] { undo.undo(); }, remove);
}
BENCHMARK(BM_EditorDeleteUndo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stellpult
