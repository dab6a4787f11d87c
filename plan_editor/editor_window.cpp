#include "editor_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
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
#include <cmath>

#include "document_file.h"
#include "edit_command.h"
#include "element_names.h"
#include "free_bits.h"
#include "free_keys.h"

namespace stellpult {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QString FileName(const std::filesystem::path& path) { return QFile::decodeName(path.filename().string().c_str()); }

std::uint8_t Bit(const std::vector<int>& bits, std::size_t i) {
    return i < bits.size() ? static_cast<std::uint8_t>(bits[i]) : std::uint8_t{0};
}

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::Open(const std::filesystem::path& path, std::string* reason) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::make_unique<EditorWindow>(LayoutDocument(), path);
    std::optional<LayoutDocument> document = OpenLayoutDocument(path, reason);
    if (!document) return nullptr;
    return std::make_unique<EditorWindow>(std::move(*document), path);
}

EditorWindow::EditorWindow(LayoutDocument document, std::filesystem::path path, QWidget* parent)
    : QMainWindow(parent), model_(std::make_unique<EditorModel>(std::move(document), std::move(path))) {
    setObjectName(QStringLiteral("planEditor"));
    setWindowTitle(FileName(model_->path()) + QStringLiteral(" \u2013 Gleisplan bearbeiten"));
    undoStack_ = new QUndoStack(this);
    canvas_ = new PlanCanvas(*model_);
    canvas_->setObjectName(QStringLiteral("planCanvas"));
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    scroll_->setBackgroundRole(QPalette::Base);
    setCentralWidget(scroll_);
    mousePlace_ = new QLabel;
    mousePlace_->setObjectName(QStringLiteral("mousePlace"));
    statusBar()->addPermanentWidget(mousePlace_);
    connect(canvas_, &PlanCanvas::MouseAt, this,
            [this](GridPoint p) { mousePlace_->setText(QStringLiteral("x %1, y %2").arg(p.x).arg(p.y)); });
    connect(canvas_, &PlanCanvas::Drawn, this, &EditorWindow::Draw);
    connect(canvas_, &PlanCanvas::MoveRequested, this, &EditorWindow::MoveSelection);
    connect(canvas_, &PlanCanvas::DeleteRequested, this, &EditorWindow::DeleteSelection);
    BuildActions();
    BuildDocks();
    connect(model_.get(), &EditorModel::Changed, this, [this] {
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
    fileMenu->addAction(QStringLiteral("S&chlie\u00DFen"), QKeySequence::Close, this, &QWidget::close);

    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    QAction* undo = undoStack_->createUndoAction(this, QStringLiteral("R\u00FCckg\u00E4ngig"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = undoStack_->createRedoAction(this, QStringLiteral("Wiederholen"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    QAction* remove = editMenu->addAction(QStringLiteral("L\u00F6schen"), this, &EditorWindow::DeleteSelection);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);  // the canvas takes Del itself; the menu shows it

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    QAction* zoomIn = viewMenu->addAction(QStringLiteral("Vergr\u00F6\u00DFern"), this,
                                          [this] { canvas_->SetZoom(canvas_->zoom() * 1.25); });
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut =
        viewMenu->addAction(QStringLiteral("Verkleinern"), this, [this] { canvas_->SetZoom(canvas_->zoom() * 0.8); });
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));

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
    };
    std::map<EditorTool, QAction*> actions;
    for (const auto& t : kTools) {
        QAction* action = tools->addAction(QString::fromUtf16(t.caption));
        action->setToolTip(QString::fromUtf16(t.tip));
        action->setCheckable(true);
        group->addAction(action);
        actions[t.tool] = action;
        const EditorTool tool = t.tool;
        connect(action, &QAction::triggered, this, [this, tool] {
            canvas_->SetTool(tool);
            canvas_->setFocus();
        });
    }
    actions[EditorTool::Select]->setChecked(true);
    connect(canvas_, &PlanCanvas::ToolChanged, this,
            [actions](EditorTool tool) { actions.at(tool)->setChecked(true); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("Eigenschaften"), this, [this] {
        canvas_->Select({});  // nothing selected: the panel shows titel, maßstab, bytes
        properties_->setFocus();
    });
}

void EditorWindow::BuildDocks() {
    properties_ = new PropertyPanel(*model_, *canvas_,
                                    [this](const QString& caption, DocumentEdit edit) { Perform(caption, edit); });
    auto* propertyDock = new QDockWidget(QStringLiteral("Eigenschaften"), this);
    propertyDock->setObjectName(QStringLiteral("propertyDock"));
    propertyDock->setWidget(properties_);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);

    findings_ = new QListWidget;
    findings_->setObjectName(QStringLiteral("findings"));
    findings_->setWordWrap(true);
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
}

bool EditorWindow::Perform(const QString& caption, const DocumentEdit& edit) {
    EditOutcome outcome = model_->Edit(edit);
    if (!outcome) {
        statusBar()->showMessage(Utf8(outcome.refusal), 5000);
        return false;
    }
    if (!outcome.undo->Empty()) undoStack_->push(new EditCommand(*model_, caption, std::move(*outcome.undo)));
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
        case EditorTool::Select:
            break;
    }
}

void EditorWindow::MoveSelection(int dx, int dy, bool byArrow) {
    const std::vector<ElementRef> selection = canvas_->selection();
    EditOutcome outcome = model_->Edit([&](LayoutDocument& d) { return d.Move(selection, dx, dy); });
    if (!outcome) {
        statusBar()->showMessage(Utf8(outcome.refusal), 5000);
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
    const std::vector<ElementRef> selection = canvas_->selection();
    if (selection.empty()) return;
    if (Perform(QStringLiteral("L\u00F6schen"), [&](LayoutDocument& d) { return d.Delete(selection); })) {
        canvas_->Select({});
    }
}

bool EditorWindow::Save() {
    const std::string reason = model_->Save();
    if (!reason.empty()) {
        QMessageBox::warning(this, windowTitle(), Utf8(reason));
        return false;
    }
    undoStack_->setClean();
    statusBar()->showMessage(QStringLiteral("Gespeichert: ") + FileName(model_->path()), 5000);
    if (saved_) saved_(model_->path());
    return true;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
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
        auto* item = new QListWidgetItem(where + QStringLiteral(": ") + Utf8(f.reason), findings_);
        item->setData(Qt::UserRole, f.line);
        item->setForeground(f.severity == Severity::Warning ? QColor(170, 0, 0) : QColor(90, 90, 90));
        item->setToolTip(Utf8(f.text));
    }
}

void EditorWindow::RefreshOutputs() {
    const std::vector<BitRole> roles = ListBitRoles(model_->layout());
    std::vector<std::string> shown;
    for (const BitRole& role : roles) shown.push_back(role.Text());
    if (shown == shownOutputs_ && outputs_->rowCount() == static_cast<int>(shown.size())) return;
    shownOutputs_ = std::move(shown);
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
        cell(2, role.Free() ? QStringLiteral("frei") : Utf8(role.what));
        cell(3, Utf8(role.name));
    }
    outputs_->resizeColumnsToContents();
}

}  // namespace stellpult
