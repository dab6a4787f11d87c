// The plan editor's drawing aids: copy, paste and duplicate through the
// clipboard, turning and mirroring turnouts, the context menu, and zoom
// that keeps its place or shows everything.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QUndoStack>
#include <algorithm>

#include "connected_ends.h"
#include "edit_command.h"
#include "editor_window.h"
#include "element_copies.h"
#include "qt_text.h"
#include "turnout_turns.h"

namespace stellpult {
namespace {

constexpr int kPasteOffset = 2;  // grid units right and down from the copies before

// The copies the editor put on the clipboard last, with what the text
// cannot say (which copied section feeds which copied track).
ElementCopies& LastCopies() {
    static ElementCopies copies;
    return copies;
}

}  // namespace

void EditorWindow::BuildDrawingActions(QMenu* editMenu, QMenu* viewMenu) {
    editMenu->addSeparator();
    QAction* copy = editMenu->addAction(QStringLiteral("&Kopieren"), this, &EditorWindow::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    QAction* paste = editMenu->addAction(QStringLiteral("&Einf\u00FCgen"), this, &EditorWindow::Paste);
    paste->setShortcut(QKeySequence::Paste);
    QAction* duplicate = editMenu->addAction(QStringLiteral("&Duplizieren"), this, &EditorWindow::DuplicateSelection);
    duplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // The canvas takes R and M itself, as it takes Del; the menu shows them.
    QAction* turn =
        editMenu->addAction(QStringLiteral("Weiche d&rehen (45\u00B0)"), this, [this] { TurnSelection(false); });
    turn->setShortcut(QKeySequence(Qt::Key_R));
    turn->setShortcutContext(Qt::WidgetShortcut);
    QAction* mirror = editMenu->addAction(QStringLiteral("Weiche &spiegeln"), this, [this] { TurnSelection(true); });
    mirror->setShortcut(QKeySequence(Qt::Key_M));
    mirror->setShortcutContext(Qt::WidgetShortcut);
    QAction* showAll = viewMenu->addAction(QStringLiteral("&Alles zeigen"), this, &EditorWindow::ShowAll);
    showAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));

    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("canvasMenu"));
    contextMenu_->addActions({copy, paste, duplicate});
    contextMenu_->addSeparator();
    contextMenu_->addActions({turn, mirror});
    contextMenu_->addSeparator();
    for (QAction* action : editMenu->actions()) {
        if (action->text() == QStringLiteral("L\u00F6schen")) contextMenu_->addAction(action);
    }
    contextMenu_->addAction(showAll);
}

void EditorWindow::ShowContextMenu(QPoint globalPosition) { contextMenu_->popup(globalPosition); }

void EditorWindow::CopySelection() {
    ElementCopies copies = CopyElements(model_->layout(), canvas_->selection());
    if (copies.Empty()) return;
    QGuiApplication::clipboard()->setText(FromUtf8(copies.text));
    LastCopies() = std::move(copies);
    pastes_ = 0;
}

void EditorWindow::Paste() {
    const std::string text = ToUtf8(QGuiApplication::clipboard()->text());
    // Text from elsewhere (a text editor) is taken as layout-file lines.
    const bool ours = !LastCopies().Empty() && text == LastCopies().text;
    const ElementCopies copies = ours ? LastCopies() : CopiesOfText(text);
    if (copies.Empty()) {
        statusBar()->showMessage(QStringLiteral("In der Zwischenablage sind keine Elemente"), 5000);
        return;
    }
    const int shift = kPasteOffset * (ours ? ++pastes_ : 1);
    const std::vector<NewElement> placed =
        PlacedCopies(copies, model_->layout(), model_->check().outputs, shift, shift);
    std::array<int, kElementKindCount> before{};
    for (ElementKind kind : {ElementKind::Track, ElementKind::Section, ElementKind::Turnout, ElementKind::Throttle}) {
        before[static_cast<std::size_t>(kind)] = model_->document().Count(kind);
    }
    if (!Perform(QStringLiteral("Einf\u00FCgen"), [&](LayoutDocument& d) { return d.Add(placed, copies.names); })) {
        return;
    }
    // The copies are selected, to be moved on at once.
    std::vector<ElementRef> added;
    for (ElementKind kind : {ElementKind::Track, ElementKind::Section, ElementKind::Turnout, ElementKind::Throttle}) {
        for (int i = before[static_cast<std::size_t>(kind)]; i < model_->document().Count(kind); ++i) {
            added.push_back({kind, i});
        }
    }
    canvas_->Select(std::move(added));
}

void EditorWindow::DuplicateSelection() {
    CopySelection();
    Paste();
}

void EditorWindow::TurnSelection(bool mirror) {
    const Layout& layout = model_->layout();
    std::vector<PointPlace> places;
    for (const ElementRef& e : canvas_->selection()) {
        if (e.kind != ElementKind::Turnout) continue;
        const std::vector<PointPlace> turned =
            mirror ? MirroredTurnout(layout, e.index) : TurnedTurnout(layout, e.index);
        places.insert(places.end(), turned.begin(), turned.end());
    }
    if (places.empty()) {
        statusBar()->showMessage(QStringLiteral("Drehen und Spiegeln gibt es nur f\u00FCr Weichen"), 5000);
        return;
    }
    // The tracks at the legs' ends turn with them.
    places = WithFollowingEnds(layout, std::move(places));
    Perform(mirror ? QStringLiteral("Spiegeln") : QStringLiteral("Drehen"),
            [&](LayoutDocument& d) { return d.Place(places); });
}

void EditorWindow::ShowAll() {
    const QRectF all = canvas_->PlanBounds();
    const QSize room = scroll_->viewport()->size();
    if (all.isEmpty() || room.isEmpty()) return;
    // The canvas at zoom 1 shows a twip as 1/15 pixel.
    const double zoom = 0.95 * std::min(room.width() * 15.0 / all.right(), room.height() * 15.0 / all.bottom());
    canvas_->SetZoom(zoom);
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
}

void EditorWindow::ScrollTo(QPoint before, QPoint after) {
    // The point stays where it was in the visible part.
    QScrollBar* h = scroll_->horizontalScrollBar();
    QScrollBar* v = scroll_->verticalScrollBar();
    h->setValue(h->value() + after.x() - before.x());
    v->setValue(v->value() + after.y() - before.y());
}

}  // namespace stellpult
