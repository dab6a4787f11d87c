// The real plan editor window, driven with keys and clicks; what it did is
// read from the saved file's bytes.
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <fstream>
#include <sstream>

#include "editor_window.h"
#include "gui_test_support.h"
#include "panel_reload.h"
#include "panel_session.h"
#include "test_support.h"

using namespace stellpult;
using stellpult::testing::WriteFile;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A comment, a blank line and CRLF ends, which no edit may disturb.
constexpr const char* kBase =
    "' Testanlage\r\n"
    "bytes 2\r\n"
    "\r\n"
    "agleis 1 2 1 1 3 1 a  ' West\r\n"
    "gleis 3 1 6 1 1 ' Rampe\r\n";

struct Editor {
    explicit Editor(const std::string& bytes) {
        WriteFile(file, bytes);
        window = EditorWindow::Open(file, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->canvas().setFocus();
    }
    PlanCanvas& canvas() { return window->canvas(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&canvas(), key, modifiers);
    }
    void Click(GridPoint point) { QTest::mouseClick(&canvas(), Qt::LeftButton, {}, canvas().PositionOf(point)); }
    // Press, drag and release, as a hand does it.
    void Drag(GridPoint from, GridPoint to) {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, canvas().PositionOf(from));
        QTest::mouseMove(&canvas(), (canvas().PositionOf(from) + canvas().PositionOf(to)) / 2);
        QTest::mouseMove(&canvas(), canvas().PositionOf(to));
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, canvas().PositionOf(to));
    }
    int Finds(const std::string& part) {
        int found = 0;
        for (const Finding& f : window->model().check().findings) found += f.reason.find(part) != std::string::npos;
        return found;
    }
    void UndoAll() {
        while (window->undoStack().canUndo()) window->undoStack().undo();
    }
    std::string Saved() {
        Key(Qt::Key_S, Qt::ControlModifier);
        return ReadFile(file);
    }
    QTemporaryDir dir;
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "plan.txt";
    std::unique_ptr<EditorWindow> window;
};

}  // namespace

class PlanEditorTest : public QObject {
    Q_OBJECT
private slots:
    void TitleNamesTheFile() {
        Editor editor(kBase);
        QCOMPARE(editor.window->windowTitle(), QStringLiteral("plan.txt[*] \u2013 Gleisplan bearbeiten"));
        QVERIFY(!editor.window->isWindowModified());
        editor.Key(Qt::Key_Tab);
        editor.Key(Qt::Key_Down);
        QVERIFY(editor.window->isWindowModified());
        editor.Saved();
        QVERIFY(!editor.window->isWindowModified());
        // A new file is titled after its name.
        QTemporaryDir dir;
        auto fresh = EditorWindow::Open(std::filesystem::path(dir.path().toStdString()) / "Bahnhof Ost.txt", nullptr);
        QCOMPARE(fresh->model().layout().title, std::optional<std::string>("Bahnhof Ost"));
    }

    // Tab walks the file's lines; arrow moves of one selection are one undo
    // step; a save writes only the moved line; undo brings the bytes back.
    void TabArrowsSaveUndo() {
        Editor editor(kBase);
        editor.Key(Qt::Key_Tab);
        editor.Key(Qt::Key_Tab);
        QCOMPARE(editor.canvas().selection(), (std::vector<ElementRef>{{ElementKind::Track, 0}}));
        editor.Key(Qt::Key_Backtab);
        editor.Key(Qt::Key_Tab);
        editor.Key(Qt::Key_Right);
        editor.Key(Qt::Key_Right);
        editor.Key(Qt::Key_Down);
        QCOMPARE(editor.window->undoStack().count(), 1);
        QCOMPARE(editor.Saved(), std::string("' Testanlage\r\nbytes 2\r\n\r\nagleis 1 2 1 1 3 1 a  ' West\r\n"
                                             "gleis 5 2 8 2 1 ' Rampe\r\n"));
        QCOMPARE(ReadFile(editor.file.string() + ".bak"), std::string(kBase));
        editor.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.Saved(), std::string(kBase));
        editor.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor.window->model().layout().tracks()[0].from, (GridPoint{5, 2}));
    }

    // Each tool's clicks and the file text they give.
    void ToolsWriteLines_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("' Testanlage\r\nbytes 2\r\n\r\nagleis 1 2 1 1 3 1 a  ' West\r\n");
        const QString track = QStringLiteral("gleis 3 1 6 1 1 ' Rampe\r\n");
        QTest::newRow("gleis") << int(EditorTool::Track) << QList<QPoint>{{2, 4}, {6, 4}}
                               << head + track + QStringLiteral("gleis 2 4 6 4 0\r\n");
        QTest::newRow("agleis takes the next free bits and key")
            << int(EditorTool::Section) << QList<QPoint>{{1, 6}, {5, 6}}
            << head + QStringLiteral("agleis 3 4 1 6 5 6 b\r\n") + track;
        QTest::newRow("weiche: tip, leg 1, leg 2") << int(EditorTool::Turnout) << QList<QPoint>{{4, 3}, {6, 3}, {6, 5}}
                                                   << QStringLiteral("@weiche 3 4 4 3 6 3 6 5 b\r\n");
        QTest::newRow("freg takes eight free bits in a row")
            << int(EditorTool::Throttle) << QList<QPoint>{{10, 1}} << QStringLiteral("@freg 3 10 1\r\n");
        QTest::newRow("skaus") << int(EditorTool::AllOffButton) << QList<QPoint>{{20, 10}}
                               << QStringLiteral("@skaus 20 10\r\n");
        QTest::newRow("skwei") << int(EditorTool::ResetButton) << QList<QPoint>{{20, 12}}
                               << QStringLiteral("@skwei 20 12\r\n");
    }
    void ToolsWriteLines() {
        QFETCH(int, tool);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(QString, expected);
        Editor editor(kBase);
        editor.canvas().SetTool(static_cast<EditorTool>(tool));
        for (const QPoint& p : clicks) {
            editor.Click({static_cast<std::uint8_t>(p.x()), static_cast<std::uint8_t>(p.y())});
        }
        const QString saved = QString::fromStdString(editor.Saved());
        if (expected.startsWith(QLatin1Char('@'))) {
            // A line the base has none of its kind: it is there once, the rest as it was.
            const QString line = expected.mid(1);
            QCOMPARE(saved.count(line), 1);
            QCOMPARE(QString(saved).remove(line), QString::fromLatin1(kBase));
        } else {
            QCOMPARE(saved, expected);
        }
        QCOMPARE(editor.window->undoStack().count(), 1);
        editor.Key(Qt::Key_Escape);
        QCOMPARE(editor.canvas().tool(), EditorTool::Select);
    }

    // A click on a line selects it, Shift+click adds, a rubber band takes
    // what it touches, a drag moves the selection as one undo step; zoom
    // keeps grid points where they are.
    void MouseSelectsAndDrags() {
        // Clear of the two command buttons at their design places.
        Editor editor("gleis 12 2 16 2 0\ngleis 12 8 16 8 0\ngleis 22 8 26 8 0\n");
        PlanCanvas& canvas = editor.canvas();
        const ElementRef first{ElementKind::Track, 0}, second{ElementKind::Track, 1}, third{ElementKind::Track, 2};
        editor.Click({14, 2});
        QCOMPARE(canvas.selection(), std::vector<ElementRef>{first});
        QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, canvas.PositionOf({14, 8}));
        QCOMPARE(canvas.selection(), (std::vector<ElementRef>{first, second}));
        // A band from empty ground round the second and third tracks only.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, canvas.PositionOf({11, 6}));
        QTest::mouseMove(&canvas, canvas.PositionOf({28, 10}));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, canvas.PositionOf({28, 10}));
        QCOMPARE(canvas.selection(), (std::vector<ElementRef>{second, third}));
        // Drag from a point on the second track, three units right and one up.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, canvas.PositionOf({14, 8}));
        QTest::mouseMove(&canvas, canvas.PositionOf({16, 8}));
        QTest::mouseMove(&canvas, canvas.PositionOf({17, 7}));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, canvas.PositionOf({17, 7}));
        QCOMPARE(editor.Saved(), std::string("gleis 12 2 16 2 0\ngleis 15 7 19 7 0\ngleis 25 7 29 7 0\n"));
        QCOMPARE(editor.window->undoStack().count(), 1);
        editor.Key(Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(canvas.zoom() > 1.0);
        QCOMPARE(canvas.GridAt(canvas.PositionOf({7, 3})), (GridPoint{7, 3}));
        editor.Key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(canvas.zoom(), 1.0);
    }

    // Dragging the window's corner sets breit and hoch.
    void CornerDragSetsWindowSize() {
        Editor editor(kBase);
        PlanCanvas& canvas = editor.canvas();
        const Layout& layout = editor.window->model().layout();
        const QPoint corner = canvas.PositionOf(
            {static_cast<std::uint8_t>(layout.gridWidth), static_cast<std::uint8_t>(layout.gridHeight + 1)});
        QTest::mousePress(&canvas, Qt::LeftButton, {}, corner);
        QTest::mouseMove(&canvas, canvas.PositionOf({30, 21}));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, canvas.PositionOf({30, 21}));
        const std::string saved = editor.Saved();
        QVERIFY2(saved.find("breit 30\r\n") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("hoch 20\r\n") != std::string::npos, saved.c_str());
    }

    // Deleting a section clicked on its button: the track it fed is fed by none, in one undo step.
    void ClickAndDeleteSection() {
        Editor editor(kBase);
        const Layout& layout = editor.window->model().layout();
        const TwipRect button = editor.window->model().plan().sectionButtons[0];
        const double pixels = editor.canvas().zoom() / 15.0;
        QTest::mouseClick(
            &editor.canvas(), Qt::LeftButton, {},
            QPoint(int((button.left + button.width / 2) * pixels), int((button.top + button.height / 2) * pixels)));
        QCOMPARE(editor.canvas().selection(), (std::vector<ElementRef>{{ElementKind::Section, 0}}));
        editor.Key(Qt::Key_Delete);
        QCOMPARE(layout.sectionCount, std::uint8_t{0});
        QCOMPARE(editor.Saved(), std::string("' Testanlage\r\nbytes 2\r\n\r\ngleis 3 1 6 1 0 ' Rampe\r\n"));
        editor.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.Saved(), std::string(kBase));
    }

    // A save of the panel's layout reloads it with the outputs kept (a
    // throttle keeps running); a save of another file leaves the panel alone.
    void SaveReloadsThePanelsLayout() {
        testing::RecordingLines lines;
        testing::ScratchDirectory folder;
        folder.Write("anlage.txt", "bytes 2\nfreg 1 1 1\ngleis 1 5 4 5 0\nweiche 10 11 6 1 8 1 8 3 w\n");
        folder.Write("andere.txt", "bytes 2\ngleis 1 5 4 5 0\n");
        folder.Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
        PanelSession session(lines, folder.path());
        session.Start();
        QCOMPARE(session.state().layoutFile, std::string("anlage.txt"));
        session.Run([](Panel& p) {
            p.ChooseDirection(0, Direction::Forward);
            p.SetStep(0, 20);
            p.ThrowTurnout(0);  // to leg 2
            p.EndPulses();
        });
        const OutputImage running = session.state().outputs;
        lines.Clear();

        for (const char* name : {"andere.txt", "anlage.txt"}) {
            auto editor = EditorWindow::Open(folder.path() / name, nullptr);
            editor->OnSaved([&session](const std::filesystem::path& saved) { ReloadIfShown(session, saved); });
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
            editor->canvas().setFocus();
            QTest::keyClick(&editor->canvas(), Qt::Key_Tab);
            QTest::keyClick(&editor->canvas(), Qt::Key_Tab);
            QTest::keyClick(&editor->canvas(), Qt::Key_Down);
            QTest::keyClick(&editor->canvas(), Qt::Key_S, Qt::ControlModifier);
        }
        // Only the panel's own file came back in: its track moved down once.
        QCOMPARE(session.state().layout.tracks()[0].from, (GridPoint{1, 6}));
        QVERIFY(session.state().outputs == running);
        QCOMPARE(session.state().Throttle(0).step, 20);
        // The turnout keeps the leg it latched, and no coil fired.
        QCOMPARE(session.state().Turnout(0).leg, TurnoutLeg::Leg2);
        for (const std::string& image : lines.LatchedStrings()) QCOMPARE(image.substr(9, 2), std::string("00"));
        QVERIFY(!lines.LatchedStrings().empty());
    }

    // A key field is never left empty: emptied, it shows the key again;
    // the list of free keys sets another with the mouse.
    void KeysAreNeverEmpty() {
        Editor editor(kBase);
        EditorWindow& window = *editor.window;
        editor.Key(Qt::Key_Tab);  // the section, key "a"
        auto* key = window.findChild<QLineEdit*>(QStringLiteral("key"));
        key->setText(QString());
        emit key->editingFinished();
        QCOMPARE(window.undoStack().count(), 0);
        QCOMPARE(key->text(), QStringLiteral("a"));
        auto* free = window.findChild<QComboBox*>(QStringLiteral("freeKeys"));
        QCOMPARE(free->itemText(0), QStringLiteral("a"));
        QCOMPARE(free->itemText(1), QStringLiteral("b"));  // "a" is taken
        emit free->activated(1);
        QCOMPARE(editor.Saved(), std::string("' Testanlage\r\nbytes 2\r\n\r\nagleis 1 2 1 1 3 1 b  ' West\r\n"
                                             "gleis 3 1 6 1 1 ' Rampe\r\n"));
    }

    // The property panel's edits, each an undo step in its element's line:
    // free bits, a key, a name, and the section feeding a track.
    void PropertyPanelEdits() {
        Editor editor(kBase);
        EditorWindow& window = *editor.window;
        editor.Key(Qt::Key_Tab);  // the section
        auto* key = window.findChild<QLineEdit*>(QStringLiteral("key"));
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("name"));
        QCOMPARE(name->text(), QStringLiteral("West"));
        window.findChild<QPushButton*>(QStringLiteral("freeBits"))->click();
        key->setText(QStringLiteral("z"));
        emit key->editingFinished();
        name->setText(QStringLiteral("Strecke"));
        emit name->editingFinished();
        editor.Key(Qt::Key_Tab);  // the track
        auto* feed = window.findChild<QComboBox*>(QStringLiteral("feed"));
        QCOMPARE(feed->currentIndex(), 1);
        feed->setCurrentIndex(0);
        emit feed->activated(0);
        QCOMPARE(window.undoStack().count(), 4);
        QCOMPARE(editor.Saved(), std::string("' Testanlage\r\nbytes 2\r\n\r\nagleis 3 4 1 1 3 1 z  ' Strecke\r\n"
                                             "gleis 3 1 6 1 0 ' Rampe\r\n"));
        for (int i = 0; i < 4; ++i) window.undoStack().undo();
        QCOMPARE(editor.Saved(), std::string(kBase));
    }

    // Moving a turnout or a section takes along the ends of the tracks that
    // meet it, by mouse and by arrow, in one undo step; a moved track takes
    // nothing along; undo gives back the bytes.
    void ConnectedMoves() {
        const std::string base =
            "' Bahnhof\r\n"
            "weiche 1 2 10 5 12 5 12 3 q\r\n"
            "agleis 3 4 2 9 6 9 a\r\n"
            "gleis 6 5 10 5 0\r\n"
            "gleis 12 5 16 5 0 ' zu\r\n"
            "gleis 12 3 14 1 0\r\n"
            "gleis 6 9 8 9 1\r\n"
            "gleis 8 9 10 9 1\r\n";
        Editor editor(base);
        const int deadEnds = editor.Finds("lose Enden");  // the tracks that lead off the plan
        editor.canvas().Select({{ElementKind::Turnout, 0}});
        editor.Drag({11, 5}, {12, 6});  // from the middle of leg 1
        QCOMPARE(editor.window->undoStack().count(), 1);
        QCOMPARE(editor.Finds("lose Enden"), deadEnds);
        editor.canvas().Select({{ElementKind::Section, 0}});
        editor.Key(Qt::Key_Up);
        editor.Key(Qt::Key_Up);
        QCOMPARE(editor.window->undoStack().count(), 2);
        editor.canvas().Select({{ElementKind::Track, 3}});
        QCOMPARE(editor.Finds("lose Enden"), deadEnds);
        editor.Key(Qt::Key_Right);
        QCOMPARE(editor.Finds("Gleis 4: lose Enden: der Anfang (7,7)"), 1);
        QCOMPARE(editor.Saved(), std::string("' Bahnhof\r\n"
                                             "weiche 1 2 11 6 13 6 13 4 q\r\n"
                                             "agleis 3 4 2 7 6 7 a\r\n"
                                             "gleis 6 5 11 6 0\r\n"
                                             "gleis 13 6 16 5 0 ' zu\r\n"
                                             "gleis 13 4 14 1 0\r\n"
                                             "gleis 7 7 9 9 1\r\n"
                                             "gleis 8 9 10 9 1\r\n"));
        editor.UndoAll();
        QCOMPARE(editor.Saved(), base);
    }

    // Press, drag and release draws a track or a section as two clicks do;
    // a turnout takes a drag for its tip and leg 1, then a click for leg 2.
    void PressDragReleaseDraws() {
        Editor editor(kBase);
        editor.canvas().SetTool(EditorTool::Track);
        editor.Drag({2, 4}, {6, 4});
        editor.canvas().SetTool(EditorTool::Turnout);
        editor.Drag({8, 6}, {10, 6});
        editor.Click({10, 8});
        editor.canvas().SetTool(EditorTool::Track);
        editor.Click({1, 8});
        editor.Click({4, 8});
        const std::string saved = editor.Saved();
        QVERIFY2(saved.find("gleis 2 4 6 4 0\r\ngleis 1 8 4 8 0\r\n") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("weiche 3 4 8 6 10 6 10 8 b\r\n") != std::string::npos, saved.c_str());
        QCOMPARE(editor.window->undoStack().count(), 3);
    }

    // Copy and paste, duplicate, and lines from a text editor: the copies
    // land beside the originals on free bits and free keys, a copied track
    // is fed by the copy of its section; each is one undo step and undo
    // gives back the bytes.
    void CopyPasteDuplicateUndo() {
        Editor editor(kBase);
        editor.canvas().Select({{ElementKind::Track, 0}, {ElementKind::Section, 0}});
        editor.Key(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("agleis 1 2 1 1 3 1 a ' West\n")));
        editor.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor.canvas().selection(),
                 (std::vector<ElementRef>{{ElementKind::Track, 1}, {ElementKind::Section, 1}}));
        editor.Key(Qt::Key_D, Qt::ControlModifier);  // the pasted ones again
        QGuiApplication::clipboard()->setText(
            QStringLiteral("titel Fremd\ngleis 20 20 22 20 0 ' aus dem Texteditor\n"));
        editor.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor.window->undoStack().count(), 3);
        QCOMPARE(editor.Saved(), std::string("' Testanlage\r\nbytes 2\r\n\r\n"
                                             "agleis 1 2 1 1 3 1 a  ' West\r\n"
                                             "agleis 3 4 3 3 5 3 b ' West\r\n"
                                             "agleis 5 6 5 5 7 5 c ' West\r\n"
                                             "gleis 3 1 6 1 1 ' Rampe\r\n"
                                             "gleis 5 3 8 3 2 ' Rampe\r\n"
                                             "gleis 7 5 10 5 3 ' Rampe\r\n"
                                             "gleis 22 22 24 22 0 ' aus dem Texteditor\r\n"));
        editor.UndoAll();
        QCOMPARE(editor.Saved(), std::string(kBase));
    }

    // Turning steps a turnout's legs round its tip by an eighth; a mirror
    // flips leg 2 across leg 1; a track at a leg's end goes along.
    void TurnAndMirrorATurnout() {
        const std::string base = "weiche 1 2 4 4 6 4 6 2 q\ngleis 6 2 8 0 0\n";
        Editor editor(base);
        editor.canvas().Select({{ElementKind::Turnout, 0}});
        editor.Key(Qt::Key_R);
        QCOMPARE(editor.Saved(), std::string("weiche 1 2 4 4 6 6 6 4 q\ngleis 6 4 8 0 0\n"));
        editor.Key(Qt::Key_M);
        QCOMPARE(editor.Saved(), std::string("weiche 1 2 4 4 6 6 4 6 q\ngleis 4 6 8 0 0\n"));
        for (int i = 0; i < 7; ++i) editor.Key(Qt::Key_R);  // round once more
        editor.Key(Qt::Key_M);
        QCOMPARE(editor.Saved(), base);
        editor.UndoAll();
        QCOMPARE(editor.Saved(), base);
    }

    // Points typed into the property panel, in grid units; the tracks that
    // meet a typed turnout point go along.
    void TypedPositions() {
        Editor editor("weiche 1 2 4 4 6 4 6 2 q\ngleis 6 2 8 0 0\n");
        EditorWindow& window = *editor.window;
        editor.canvas().Select({{ElementKind::Turnout, 0}});
        auto* legX = window.findChild<QSpinBox*>(QStringLiteral("point2x"));
        QCOMPARE(legX->value(), 6);
        legX->setValue(7);
        editor.canvas().Select({{ElementKind::Track, 0}});
        window.findChild<QSpinBox*>(QStringLiteral("point1y"))->setValue(3);
        QCOMPARE(editor.Saved(), std::string("weiche 1 2 4 4 6 4 7 2 q\ngleis 7 2 8 3 0\n"));
        // Zweig 1 above Zweig 2, each box its own coil.
        editor.canvas().Select({{ElementKind::Turnout, 0}});
        auto* first = window.findChild<QSpinBox*>(QStringLiteral("firstBit"));
        QCOMPARE(first->value(), 2);
        first->setValue(5);
        QCOMPARE(window.model().layout().turnouts()[0].leg1Bit, std::uint8_t{5});
    }

    // Ctrl+wheel keeps the grid point under the mouse in its place on
    // screen; "Alles zeigen" fits the whole plan into the view.
    void ZoomAtTheMouseAndFit() {
        Editor editor("breit 60\nhoch 40\ngleis 50 30 58 38 0\n");
        PlanCanvas& canvas = editor.canvas();
        auto* scroll = editor.window->findChild<QScrollArea*>();
        const GridPoint target{20, 12};
        const QPoint before = canvas.mapTo(scroll->viewport(), canvas.PositionOf(target));
        QWheelEvent wheel(canvas.PositionOf(target), canvas.mapToGlobal(canvas.PositionOf(target)), {}, {0, 120},
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &wheel);
        QVERIFY(canvas.zoom() > 1.0);
        const QPoint after = canvas.mapTo(scroll->viewport(), canvas.PositionOf(target));
        QVERIFY2(
            (after - before).manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        editor.Key(Qt::Key_0, Qt::ControlModifier);
        const QRect shown = scroll->viewport()->rect();
        QVERIFY(shown.contains(canvas.mapTo(scroll->viewport(), canvas.PositionOf({58, 38}))));
        QVERIFY(shown.contains(canvas.mapTo(scroll->viewport(), canvas.PositionOf({0, 0}))));
    }

    // Each section in its own hue, the tracks it feeds in a tint of it; a
    // track fed by none stays grey.
    void FedTracksShowTheirSection() {
        Editor editor(
            "agleis 1 2 2 2 6 2 a\nagleis 3 4 2 8 6 8 b\ngleis 8 2 14 2 1\ngleis 8 8 14 8 2\n"
            "gleis 8 12 14 12 0\n");
        const QImage image = editor.canvas().grab().toImage();
        const auto colour = [&](GridPoint p) { return image.pixelColor(editor.canvas().PositionOf(p)); };
        QCOMPARE(colour({11, 12}), QColor(128, 128, 128));
        QVERIFY(colour({11, 2}) != colour({11, 8}));
        QVERIFY(colour({11, 2}) != QColor(128, 128, 128));
        QVERIFY(std::abs(colour({11, 2}).hue() - colour({5, 2}).hue()) <= 3);
    }

    // The findings take a few lines under the canvas; the right column
    // keeps its width when a long note appears.
    void DocksStayPut() {
        Editor editor(
            "bytes 1\nagleis 1 2 1 1 3 1 a ' Bahnhofsgleis mit einem recht langen Namen\n"
            "agleis 1 5 1 3 3 3 b\n");
        EditorWindow& window = *editor.window;
        auto* findingDock = window.findChild<QDockWidget*>(QStringLiteral("findingDock"));
        auto* propertyDock = window.findChild<QDockWidget*>(QStringLiteral("propertyDock"));
        QVERIFY(findingDock->height() * 5 < window.centralWidget()->height() + findingDock->height());
        const int width = propertyDock->width(), height = window.height();
        editor.canvas().Select({{ElementKind::Section, 1}});
        QCoreApplication::processEvents();
        QCOMPARE(propertyDock->width(), width);
        QCOMPARE(window.height(), height);  // the panel's many rows scroll
    }

    // A finding outlines its element and selects it when clicked.
    void FindingSelectsItsElement() {
        Editor editor("bytes 1\nagleis 1 2 1 1 3 1 a\nagleis 1 5 1 3 3 3 b\n");
        const auto& concerned = editor.window->model().Concerned();
        QVERIFY(!concerned.empty());
        auto* findings = editor.window->findChild<QListWidget*>(QStringLiteral("findings"));
        QVERIFY(findings && findings->count() > 0);
        QListWidgetItem* item = findings->item(0);
        const auto element = editor.window->model().ElementOfLine(item->data(Qt::UserRole).toInt());
        QVERIFY(element.has_value());
        QTest::mouseClick(findings->viewport(), Qt::LeftButton, {}, findings->visualItemRect(item).center());
        QCOMPARE(editor.canvas().selection(), std::vector<ElementRef>{*element});
    }

    // The route tool: a click places the button, clicks on the turnout and
    // the section step their parts; deleting the turnout drops its part and
    // says so; undo gives back the file byte for byte.
    void RouteToolPlacesAndPicksParts() {
        const std::string base = "bytes 2\r\nweiche 5 6 5 5 9 5 9 7 a\r\nagleis 3 4 1 1 3 1 b  ' West\r\n";
        Editor editor(base);
        editor.canvas().SetTool(EditorTool::Route);
        editor.Click({12, 10});
        const Layout& layout = editor.window->model().layout();
        QCOMPARE(layout.routes().size(), std::size_t{1});
        QCOMPARE(editor.canvas().selection(), (std::vector<ElementRef>{{ElementKind::Route, 0}}));
        editor.Click({5, 5});  // the turnout's button: leg 1, then leg 2
        editor.Click({5, 5});
        editor.Click({2, 1});  // the section's button: throttle 0
        const std::string key = QString::fromUcs4(&layout.routes()[0].key, 1).toStdString();
        QCOMPARE(editor.Saved(), base + "fahrstrasse " + key + " 12 10 w1=2 a1=0\r\n");
        auto* parts = editor.window->findChild<QLabel*>(QStringLiteral("routeParts"));
        QVERIFY(parts && parts->isVisible());
        QVERIFY2(parts->text().contains(QStringLiteral("Zweig 2")), qPrintable(parts->text()));

        editor.canvas().SetTool(EditorTool::Select);
        editor.canvas().Select({{ElementKind::Turnout, 0}});
        editor.Key(Qt::Key_Delete);
        QVERIFY2(editor.window->statusBar()->currentMessage().contains(QStringLiteral("verliert ihren Teil")),
                 qPrintable(editor.window->statusBar()->currentMessage()));
        QCOMPARE(editor.Saved(), "bytes 2\r\nagleis 3 4 1 1 3 1 b  ' West\r\nfahrstrasse " + key + " 12 10 a1=0\r\n");
        editor.UndoAll();
        QCOMPARE(editor.Saved(), base);
    }
};

QTEST_MAIN(PlanEditorTest)
#include "plan_editor_test.moc"
