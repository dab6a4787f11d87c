#include "editor_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

#include "connected_ends.h"
#include "document_file.h"
#include "edit_command.h"
#include "element_names.h"
#include "free_bits.h"
#include "free_keys.h"
#include "qt_text.h"
#include "route_parts.h"

namespace stellpult {
namespace {


constexpr int kRightDockWidth = 320;  // pixels

QString FileName(const std::filesystem::path& path) { return QFile::decodeName(path.filename().string().c_str()); }

// A path as the messages name it: „/home/…/anlage.txt“.
QString Quoted(const std::filesystem::path& path) {
    return QStringLiteral("\u201E") + QFile::decodeName(path.string().c_str()) + QStringLiteral("\u201C");
}

// Asks with the given buttons (object names for tests); the name of the one clicked.
QString Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            const std::vector<std::pair<QString, QString>>& buttons, const QString& cancelName) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    for (const auto& [name, caption] : buttons) {
        QPushButton* button = name == cancelName ? box.addButton(caption, QMessageBox::RejectRole)
                                                 : box.addButton(caption, QMessageBox::AcceptRole);
        button->setObjectName(name);
        if (name == cancelName) box.setEscapeButton(button);
    }
    box.exec();
    return box.clickedButton() ? box.clickedButton()->objectName() : cancelName;
}

std::uint8_t Bit(const std::vector<int>& bits, std::size_t i) {
    return i < bits.size() ? static_cast<std::uint8_t>(bits[i]) : std::uint8_t{0};
}

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::Open(const std::filesystem::path& path, std::string* reason) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A new layout is titled after its file, not the design's station.
        LayoutDocument fresh;
        fresh.SetTitle(ToUtf8(QFile::decodeName(path.stem().string().c_str())));
        return std::make_unique<EditorWindow>(std::move(fresh), path);
    }
    std::string why;
    std::optional<LayoutDocument> document = OpenLayoutDocument(path, &why);
    if (!document) {
        if (reason) *reason = "\u201E" + path.string() + "\u201C: " + why;
        return nullptr;
    }
    return std::make_unique<EditorWindow>(std::move(*document), path);
}

EditorWindow::EditorWindow(LayoutDocument document, std::filesystem::path path, QWidget* parent)
    : QMainWindow(parent), model_(std::make_unique<EditorModel>(std::move(document), std::move(path))) {
    setObjectName(QStringLiteral("planEditor"));
    ShowTitle();
    undoStack_ = new QUndoStack(this);
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    canvas_ = new PlanCanvas(*model_);
    canvas_->setObjectName(QStringLiteral("planCanvas"));
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    scroll_->setBackgroundRole(QPalette::Base);
    // Above the canvas: what another program did to the file, and the choice.
    diskBar_ = new QFrame;
    diskBar_->setObjectName(QStringLiteral("diskBar"));
    diskBar_->setStyleSheet(QStringLiteral("#diskBar { background: #fff4c0; }"));
    auto* barRow = new QHBoxLayout(diskBar_);
    diskNote_ = new QLabel;
    diskNote_->setWordWrap(true);
    barRow->addWidget(diskNote_, 1);
    auto* reload = new QPushButton(QStringLiteral("Neu laden"));
    reload->setObjectName(QStringLiteral("reloadFromDisk"));
    reloadButton_ = reload;
    auto* keep = new QPushButton(QStringLiteral("Eigene Fassung behalten"));
    keep->setObjectName(QStringLiteral("keepOwnVersion"));
    barRow->addWidget(reload);
    barRow->addWidget(keep);
    diskBar_->hide();
    connect(reload, &QPushButton::clicked, this, &EditorWindow::ReloadFromDisk);
    connect(keep, &QPushButton::clicked, this, [this] {
        replacing_ = model_->DiskStamp();
        diskBar_->hide();
        statusBar()->showMessage(QStringLiteral("Speichern ersetzt die \u00C4nderung des anderen Programms."));
    });
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(diskBar_);
    column->addWidget(scroll_, 1);
    setCentralWidget(centre);
    auto* diskTimer = new QTimer(this);
    connect(diskTimer, &QTimer::timeout, this, &EditorWindow::CheckDisk);
    diskTimer->start(500);
    mousePlace_ = new QLabel;
    mousePlace_->setObjectName(QStringLiteral("mousePlace"));
    statusBar()->addPermanentWidget(mousePlace_);
    connect(canvas_, &PlanCanvas::MouseAt, this,
            [this](GridPoint p) { mousePlace_->setText(QStringLiteral("x %1, y %2").arg(p.x).arg(p.y)); });
    connect(canvas_, &PlanCanvas::Drawn, this, &EditorWindow::Draw);
    connect(canvas_, &PlanCanvas::RoutePartClicked, this, [this](int route, ElementRef element) {
        const auto i = static_cast<std::size_t>(route);
        if (i >= model_->layout().routes().size()) return;
        const auto parts = PartsAfterClick(model_->layout().routes()[i], element);
        if (!parts) return;
        Perform(QStringLiteral("Fahrstra\u00DFe"),
                [&](LayoutDocument& d) { return d.SetRouteParts(route, *parts); });
    });
    connect(canvas_, &PlanCanvas::MoveRequested, this, &EditorWindow::MoveSelection);
    connect(canvas_, &PlanCanvas::DeleteRequested, this, &EditorWindow::DeleteSelection);
    connect(canvas_, &PlanCanvas::RotateRequested, this, [this] { TurnSelection(false); });
    connect(canvas_, &PlanCanvas::MirrorRequested, this, [this] { TurnSelection(true); });
    connect(canvas_, &PlanCanvas::ContextMenuRequested, this, &EditorWindow::ShowContextMenu);
    connect(canvas_, &PlanCanvas::ZoomedAt, this, &EditorWindow::ScrollTo);
    BuildActions();
    BuildDocks();
    connect(model_.get(), &EditorModel::Changed, this, [this] {
        // An undo or redo may take selected elements away: they leave the selection.
        std::vector<ElementRef> kept;
        for (const ElementRef& e : canvas_->selection()) {
            if (model_->Exists(e)) kept.push_back(e);
        }
        if (kept.size() != canvas_->selection().size()) canvas_->Select(std::move(kept));
        properties_->Refresh();
        RefreshFindings();
        RefreshOutputs();
    });
    connect(canvas_, &PlanCanvas::SelectionChanged, properties_, &PropertyPanel::Refresh);
    RefreshFindings();
    RefreshOutputs();
    resize(1100, 760);
    canvas_->setFocus();
}

EditorWindow::~EditorWindow() {
    // The commands refer to the model: they go first.
    delete undoStack_;
    undoStack_ = nullptr;
}

void EditorWindow::BuildActions() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* save = fileMenu->addAction(QStringLiteral("&Speichern"), this, &EditorWindow::Save);
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = fileMenu->addAction(QStringLiteral("Speichern &unter\u2026"), this, &EditorWindow::SaveAsAsked);
    saveAs->setShortcut(QKeySequence::SaveAs);
    fileMenu->addAction(QStringLiteral("S&chlie\u00DFen"), QKeySequence::Close, this, &QWidget::close);

    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    // Typing not yet committed is committed first: undo then takes it back.
    enum class Step { Undo, Redo };
    const auto stackAction = [this, editMenu](const QString& caption, const char* name, Step step,
                                              void (QUndoStack::*can)(bool), void (QUndoStack::*text)(const QString&)) {
        QAction* action = editMenu->addAction(caption, this, [this, step] {
            properties_->CommitPending();
            if (step == Step::Undo)
                undoStack_->undo();
            else
                undoStack_->redo();
        });
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(false);
        connect(undoStack_, can, action, &QAction::setEnabled);
        connect(undoStack_, text, action, [action, caption](const QString& what) {
            action->setText(what.isEmpty() ? caption : caption + QLatin1Char(' ') + what);
        });
        return action;
    };
    QAction* undo = stackAction(QStringLiteral("R\u00FCckg\u00E4ngig"), "undo", Step::Undo,
                                &QUndoStack::canUndoChanged, &QUndoStack::undoTextChanged);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = stackAction(QStringLiteral("Wiederholen"), "redo", Step::Redo, &QUndoStack::canRedoChanged,
                                &QUndoStack::redoTextChanged);
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    QAction* remove = editMenu->addAction(QStringLiteral("L\u00F6schen"), this, &EditorWindow::DeleteSelection);
    remove->setObjectName(QStringLiteral("delete"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);  // the canvas takes Del itself; the menu shows it

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    // The keys zoom round the middle of the view, the wheel round the mouse.
    const auto zoomBy = [this](double factor) {
        const QPoint middle = canvas_->mapFrom(scroll_->viewport(), scroll_->viewport()->rect().center());
        canvas_->ZoomAt(canvas_->zoom() * factor, middle);
    };
    QAction* zoomIn = viewMenu->addAction(QStringLiteral("Vergr\u00F6\u00DFern"), this, [zoomBy] { zoomBy(1.25); });
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = viewMenu->addAction(QStringLiteral("Verkleinern"), this, [zoomBy] { zoomBy(0.8); });
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    BuildDrawingActions(editMenu, viewMenu);

    QToolBar* tools = addToolBar(QStringLiteral("Werkzeuge"));
    tools->setObjectName(QStringLiteral("tools"));
    auto* group = new QActionGroup(this);
    const struct {
        EditorTool tool;
        const char16_t* caption;
        const char16_t* tip;
    } kTools[] = {
        {EditorTool::Select, u"Auswählen", u"Auswählen und verschieben (Esc)"},
        {EditorTool::Track, u"gleis", u"Gleis: von Rasterpunkt zu Rasterpunkt"},
        {EditorTool::Section, u"agleis", u"Abschnitt: von Rasterpunkt zu Rasterpunkt"},
        {EditorTool::Turnout, u"weiche", u"Weiche: Spitze, Ende Zweig 1, Ende Zweig 2"},
        {EditorTool::Throttle, u"freg", u"Fahrregler: linke obere Ecke"},
        {EditorTool::AllOffButton, u"skaus", u"Knopf \u201EAlles aus\u201C: linke obere Ecke"},
        {EditorTool::ResetButton, u"skwei", u"Knopf \u201EWeichen nochmal stellen\u201C: linke obere Ecke"},
        {EditorTool::WindowSize, u"breit/hoch", u"Fenstergröße: die rechte untere Ecke ziehen"},
        {EditorTool::Route, u"fahrstrasse",
         u"Fahrstraße: Knopf setzen, dann Weichen (Zweig 1, Zweig 2, nicht dabei) und Abschnitte "
         u"(Fahrregler 0, 1, aus, nicht dabei) anklicken"},
    };
    std::map<EditorTool, QAction*> actions;
    for (const auto& t : kTools) {
        QAction* action = tools->addAction(QString::fromUtf16(t.caption));
        action->setToolTip(QString::fromUtf16(t.tip));
        action->setCheckable(true);
        action->setObjectName(QStringLiteral("tool ") + QString::fromUtf16(t.caption));
        group->addAction(action);
        actions[t.tool] = action;
        const EditorTool tool = t.tool;
        connect(action, &QAction::triggered, this, [this, tool] {
            properties_->CommitPending();
            canvas_->SetTool(tool);
            canvas_->setFocus();
        });
    }
    actions[EditorTool::Select]->setChecked(true);
    connect(canvas_, &PlanCanvas::ToolChanged, this,
            [actions](EditorTool tool) { actions.at(tool)->setChecked(true); });
    tools->addSeparator();
    QAction* layoutSettings = tools->addAction(QStringLiteral("Eigenschaften"), this, [this] {
        properties_->CommitPending();
        canvas_->Select({});  // nothing selected: the panel shows titel, maßstab, bytes
        properties_->setFocus();
    });
    layoutSettings->setObjectName(QStringLiteral("layoutSettings"));
}

void EditorWindow::BuildDocks() {
    properties_ = new PropertyPanel(*model_, *canvas_,
                                    [this](const QString& caption, DocumentEdit edit) { return Perform(caption, edit); });
    auto* propertyDock = new QDockWidget(QStringLiteral("Eigenschaften"), this);
    propertyDock->setObjectName(QStringLiteral("propertyDock"));
    // Scrolled, so that a long panel never makes the window taller.
    auto* propertyScroll = new QScrollArea;
    propertyScroll->setWidget(properties_);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setFrameShape(QFrame::NoFrame);
    propertyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // notes wrap instead
    propertyDock->setWidget(propertyScroll);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);

    findings_ = new QListWidget;
    findings_->setObjectName(QStringLiteral("findings"));
    // One line per finding, all of one height: a list of hundreds is laid
    // out at once after an edit that changes them; the tool tip has the rest.
    findings_->setUniformItemSizes(true);
    findings_->setTextElideMode(Qt::ElideRight);
    auto* findingDock = new QDockWidget(QStringLiteral("Pr\u00FCfung"), this);
    findingDock->setObjectName(QStringLiteral("findingDock"));
    findingDock->setWidget(findings_);
    addDockWidget(Qt::BottomDockWidgetArea, findingDock);
    connect(findings_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (const auto element = model_->ElementOfLine(item->data(Qt::UserRole).toInt())) canvas_->Select({*element});
    });

    outputs_ = new QTableWidget(0, 4);
    outputs_->setObjectName(QStringLiteral("outputMap"));
    outputs_->setHorizontalHeaderLabels(
        {QStringLiteral("Bit"), QStringLiteral("Register.Stufe"), QStringLiteral("treibt"), QStringLiteral("Name")});
    outputs_->verticalHeader()->hide();
    outputs_->horizontalHeader()->setStretchLastSection(true);
    outputs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* outputDock = new QDockWidget(QStringLiteral("Ausg\u00E4nge"), this);
    outputDock->setObjectName(QStringLiteral("outputDock"));
    outputDock->setWidget(outputs_);
    addDockWidget(Qt::RightDockWidgetArea, outputDock);
    // Docks of a steady size: the findings a few lines high under the
    // canvas, the right column as wide as the property panel needs.
    resizeDocks({findingDock}, {findings_->fontMetrics().lineSpacing() * 5}, Qt::Vertical);
    resizeDocks({propertyDock}, {kRightDockWidth}, Qt::Horizontal);
}

bool EditorWindow::Perform(const QString& caption, const DocumentEdit& edit) {
    EditOutcome outcome = model_->Edit(edit);
    if (!outcome) {
        statusBar()->showMessage(FromUtf8(outcome.refusal), 5000);
        return false;
    }
    if (!outcome.undo->Empty()) undoStack_->push(new EditCommand(*model_, caption, std::move(*outcome.undo)));
    // A route that lost a part with a deleted element, for instance.
    QStringList notices;
    for (const std::string& notice : outcome.notices) notices << FromUtf8(notice);
    if (!notices.isEmpty()) statusBar()->showMessage(notices.join(QStringLiteral("; ")), 10000);
    return true;
}

void EditorWindow::Draw(EditorTool tool, const std::vector<GridPoint>& points) {
    const OutputMap& map = model_->check().outputs;
    const auto addAndSelect = [this](ElementKind kind, const QString& caption, NewElement element) {
        if (Perform(caption, [&element](LayoutDocument& d) { return d.Add(element); })) {
            canvas_->Select({{kind, model_->document().Count(kind) - 1}});
        }
    };
    switch (tool) {
        case EditorTool::Track:
            addAndSelect(ElementKind::Track, QStringLiteral("Gleis"), TrackRecord{points[0], points[1], 0, {}});
            break;
        case EditorTool::Section: {
            const std::vector<int> bits = NextFreeBits(map, 2, false);
            addAndSelect(ElementKind::Section, QStringLiteral("Abschnitt"),
                         SectionRecord{Bit(bits, 0), Bit(bits, 1), points[0], points[1],
                                       NextFreeKey(model_->layout()), {}});
            break;
        }
        case EditorTool::Turnout: {
            const std::vector<int> bits = NextFreeBits(map, 2, false);
            addAndSelect(ElementKind::Turnout, QStringLiteral("Weiche"),
                         TurnoutRecord{Bit(bits, 0), Bit(bits, 1), points[0], points[1], points[2],
                                       NextFreeKey(model_->layout()), {}});
            break;
        }
        case EditorTool::Throttle: {
            const std::vector<int> bits = NextFreeBits(map, 8, true);
            addAndSelect(ElementKind::Throttle, QStringLiteral("Fahrregler"),
                         ThrottleRecord{Bit(bits, 0), points[0], {}});
            break;
        }
        case EditorTool::AllOffButton:
        case EditorTool::ResetButton: {
            // The button goes where it was clicked: a move from where it stands now.
            const bool allOff = tool == EditorTool::AllOffButton;
            const ElementRef button{allOff ? ElementKind::AllOffButton : ElementKind::ResetButton, 0};
            const Layout& layout = model_->layout();
            const TwipPoint now = (allOff ? layout.allOffButton : layout.resetButton)
                                      .value_or(allOff ? kDesignAllOffButton : kDesignResetButton);
            const auto grid = [&](int twips) { return static_cast<int>(std::lround(double(twips) / layout.scale)); };
            const int dx = points[0].x - grid(now.x), dy = points[0].y - grid(now.y);
            Perform(allOff ? QStringLiteral("skaus") : QStringLiteral("skwei"),
                    [&](LayoutDocument& d) { return d.Move(std::span(&button, 1), dx, dy); });
            canvas_->Select({button});
            break;
        }
        case EditorTool::WindowSize: {
            // The corner is the window's: one row below the grid's height.
            const int width = points[0].x, height = points[0].y - 1;
            Perform(QStringLiteral("Fenstergr\u00F6\u00DFe"),
                    [&](LayoutDocument& d) { return d.SetWindowSize(width, height); });
            break;
        }
        case EditorTool::Route:
            addAndSelect(ElementKind::Route, QStringLiteral("Fahrstra\u00DFe"),
                         RouteRecord{NextFreeKey(model_->layout()), points[0], {}, {}});
            break;
        case EditorTool::Select:
            break;
    }
}

void EditorWindow::MoveSelection(int dx, int dy, bool byArrow) {
    const std::vector<ElementRef> selection = canvas_->selection();
    // The tracks that meet a moving turnout or section go along.
    const std::vector<ElementPoint> along = EndsMeeting(model_->layout(), selection);
    EditOutcome outcome = model_->Edit([&](LayoutDocument& d) { return d.Move(selection, dx, dy, along); });
    if (!outcome) {
        statusBar()->showMessage(FromUtf8(outcome.refusal), 5000);
        return;
    }
    if (outcome.undo->Empty()) return;
    if (byArrow) {
        undoStack_->push(new ArrowMoveCommand(*model_, selection, std::move(*outcome.undo)));
    } else {
        undoStack_->push(new EditCommand(*model_, QStringLiteral("Verschieben"), std::move(*outcome.undo)));
    }
}

void EditorWindow::DeleteSelection() {
    properties_->CommitPending();
    const std::vector<ElementRef> selection = canvas_->selection();
    if (selection.empty()) return;
    if (Perform(QStringLiteral("L\u00F6schen"), [&](LayoutDocument& d) { return d.Delete(selection); })) {
        canvas_->Select({});
    }
}

void EditorWindow::ShowTitle() {
    // [*]: Qt shows the unsaved mark there while the window is modified.
    setWindowTitle(FileName(model_->path()) + QStringLiteral("[*] \u2013 Gleisplan bearbeiten"));
}

bool EditorWindow::Save() {
    properties_->CommitPending();
    const EditorModel::Disk disk = model_->CheckDisk();
    if (disk != EditorModel::Disk::AsKnown && replacing_ != model_->DiskStamp()) {
        const QString text =
            disk == EditorModel::Disk::Gone
                ? QStringLiteral("%1 wurde von einem anderen Programm gel\u00F6scht oder umbenannt. Neu anlegen?")
                      .arg(Quoted(model_->path()))
                : QStringLiteral("%1 wurde von einem anderen Programm ge\u00E4ndert, seit sie hier ge\u00F6ffnet oder "
                                 "gespeichert wurde. Speichern ersetzt diese \u00C4nderung (sie bleibt nur in %2).")
                      .arg(Quoted(model_->path()), Quoted(BackupPathOf(model_->path())));
        const QString answer = Ask(this, QMessageBox::Warning, windowTitle(), text,
                                   {{QStringLiteral("overwrite"), QStringLiteral("Trotzdem speichern")},
                                    {QStringLiteral("cancel"), QStringLiteral("Abbrechen")}},
                                   QStringLiteral("cancel"));
        if (answer != QStringLiteral("overwrite")) return false;
    }
    const std::string reason = model_->Save();
    if (!reason.empty()) return OfferAnotherName(model_->path(), reason, QStringLiteral("Speichern unter\u2026"));
    Saved();
    return true;
}

// Refused: the work stays here, and may go elsewhere.
bool EditorWindow::OfferAnotherName(const std::filesystem::path& refused, const std::string& reason,
                                    const QString& caption) {
    const QString answer =
        Ask(this, QMessageBox::Warning, windowTitle(),
            QStringLiteral("%1 lie\u00DF sich nicht speichern: %2.").arg(Quoted(refused), FromUtf8(reason)),
            {{QStringLiteral("saveAs"), caption}, {QStringLiteral("cancel"), QStringLiteral("Abbrechen")}},
            QStringLiteral("cancel"));
    return answer == QStringLiteral("saveAs") && SaveAsAsked();
}

void EditorWindow::Saved() {
    replacing_.reset();
    announced_.reset();
    diskBar_->hide();
    ShowTitle();
    undoStack_->setClean();
    statusBar()->showMessage(QStringLiteral("Gespeichert: ") + FileName(model_->path()), 5000);
    if (saved_) saved_(model_->path());
}

bool EditorWindow::SaveAsAsked() {
    properties_->CommitPending();
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Speichern unter"), QFile::decodeName(model_->path().string().c_str()),
        QStringLiteral("Gleispl\u00E4ne (*.txt);;Alle Dateien (*)"));
    if (chosen.isEmpty()) return false;
    return SaveAs(std::filesystem::path(QFile::encodeName(chosen).toStdString()));
}

bool EditorWindow::SaveAs(const std::filesystem::path& path) {
    properties_->CommitPending();
    const std::string reason = model_->SaveAs(path);
    if (!reason.empty()) return OfferAnotherName(path, reason, QStringLiteral("Anderer Name\u2026"));
    Saved();
    return true;
}

void EditorWindow::CheckDisk() {
    const EditorModel::Disk disk = model_->CheckDisk();
    if (disk == EditorModel::Disk::AsKnown) {
        diskBar_->hide();
        return;
    }
    const FileStamp now = model_->DiskStamp();
    if (now == announced_ || now == replacing_) return;
    announced_ = now;
    replacing_.reset();
    if (disk == EditorModel::Disk::Gone) {
        ShowDiskBar(QStringLiteral("%1 wurde von einem anderen Programm gel\u00F6scht oder umbenannt. Speichern legt "
                                   "sie mit der Fassung hier neu an.")
                        .arg(Quoted(model_->path())),
                    false);
    } else {
        ShowDiskBar(QStringLiteral("%1 wurde von einem anderen Programm ge\u00E4ndert. Neu laden verwirft die "
                                   "Fassung hier; behalten Sie sie, ersetzt Speichern die andere \u00C4nderung.")
                        .arg(Quoted(model_->path())),
                    true);
    }
}

void EditorWindow::ShowDiskBar(const QString& text, bool canReload) {
    diskNote_->setText(text);
    reloadButton_->setVisible(canReload);
    diskBar_->show();
}

void EditorWindow::ReloadFromDisk() {
    properties_->CommitPending();
    std::string reason;
    std::optional<LayoutDocument> document = OpenLayoutDocument(model_->path(), &reason);
    if (!document) {
        QMessageBox::warning(this, windowTitle(), Quoted(model_->path()) + QStringLiteral(": ") + FromUtf8(reason));
        return;
    }
    canvas_->Select({});
    undoStack_->clear();  // the steps were made on the other text
    model_->Reload(std::move(*document));
    replacing_.reset();
    announced_.reset();
    diskBar_->hide();
    statusBar()->showMessage(QStringLiteral("Neu geladen: ") + FileName(model_->path()), 5000);
}

std::string EditorWindow::SaveRecovery() {
    properties_->CommitPending();
    if (undoStack_->isClean()) return {};
    return model_->SaveRecovery();
}

void EditorWindow::OfferRecovery() {
    const std::filesystem::path recovery = RecoveryPathOf(model_->path());
    std::error_code error;
    if (!std::filesystem::is_regular_file(recovery, error)) return;
    const QString answer = Ask(
        this, QMessageBox::Question, windowTitle(),
        QStringLiteral("Zu %1 gibt es ungespeicherte \u00C4nderungen in %2: der Editor wurde beendet, bevor sie "
                       "gespeichert waren. Wiederherstellen?")
            .arg(Quoted(model_->path()), Quoted(recovery)),
        {{QStringLiteral("restore"), QStringLiteral("Wiederherstellen")},
         {QStringLiteral("discard"), QStringLiteral("Verwerfen")},
         {QStringLiteral("later"), QStringLiteral("Sp\u00E4ter")}},
        QStringLiteral("later"));
    if (answer == QStringLiteral("discard")) {
        std::filesystem::remove(recovery, error);
        return;
    }
    if (answer != QStringLiteral("restore")) return;
    std::string reason;
    std::optional<LayoutDocument> restored = OpenLayoutDocument(recovery, &reason);
    if (!restored) {
        QMessageBox::warning(this, windowTitle(), Quoted(recovery) + QStringLiteral(": ") + FromUtf8(reason));
        return;
    }
    canvas_->Select({});
    undoStack_->clear();
    model_->ReplaceDocument(std::move(*restored));
    undoStack_->resetClean();  // unsaved until saved: the layout file still holds the old text
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    properties_->CommitPending();
    if (undoStack_->isClean()) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(
        this, windowTitle(), QStringLiteral("%1 wurde ge\u00E4ndert. Speichern?").arg(FileName(model_->path())),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !Save())) {
        event->ignore();
        return;
    }
    event->accept();
}

void EditorWindow::RefreshFindings() {
    const std::vector<Finding> every = EveryFinding(model_->check());
    std::vector<std::pair<int, std::string>> shown;
    for (const Finding& f : every) shown.emplace_back(f.line, f.reason);
    if (shown == shownFindings_ && findings_->count() == static_cast<int>(shown.size())) return;
    shownFindings_ = std::move(shown);
    findings_->clear();
    for (const Finding& f : every) {
        const QString where = f.line == 0 ? QStringLiteral("Datei") : QStringLiteral("Zeile %1").arg(f.line);
        auto* item = new QListWidgetItem(where + QStringLiteral(": ") + FromUtf8(f.reason), findings_);
        item->setData(Qt::UserRole, f.line);
        item->setForeground(f.severity == Severity::Warning ? QColor(170, 0, 0) : QColor(90, 90, 90));
        item->setToolTip(FromUtf8(f.reason) + QStringLiteral("\n") + FromUtf8(f.text));
    }
}

void EditorWindow::RefreshOutputs() {
    const std::vector<BitRole> roles = ListBitRoles(model_->layout());
    std::vector<std::string> shown;
    for (const BitRole& role : roles) shown.push_back(role.Text());
    if (shown == shownOutputs_ && outputs_->rowCount() == static_cast<int>(shown.size())) return;
    shownOutputs_ = std::move(shown);
    // Measuring every cell again costs more than the rest of an edit: the
    // columns are fitted when the chain's length or the longest text
    // changes; the last stretches.
    std::size_t longest = 0;
    for (const BitRole& role : roles) longest = std::max(longest, role.what.size());
    const bool newRows = outputs_->rowCount() != static_cast<int>(roles.size()) || longest != longestOutput_;
    longestOutput_ = longest;
    outputs_->setRowCount(static_cast<int>(roles.size()));
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const BitRole& role = roles[i];
        const int row = static_cast<int>(i);
        const auto cell = [&](int column, const QString& text) {
            auto* item = outputs_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                outputs_->setItem(row, column, item);
            }
            item->setText(text);
            item->setBackground(role.Free() ? QColor(220, 245, 220) : QColor(Qt::white));
        };
        cell(0, QString::number(role.bit));
        cell(1, QStringLiteral("%1.%2").arg(role.Register()).arg(role.Stage()));
        cell(2, role.Free() ? QStringLiteral("frei") : FromUtf8(role.what));
        cell(3, FromUtf8(role.name));
    }
    if (newRows) outputs_->resizeColumnsToContents();
}

}  // namespace stellpult
