// Every field of the editor's property panel, left every way a user leaves
// a field, with one, several and no elements selected: no order of clicks
// and keys may crash the editor, and what was typed goes to the element it
// was typed for (or, on undo, is taken back with it).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <random>

#include "editor_window.h"
#include "file_io.h"
#include "gui_test_support.h"

using namespace stellpult;
using stellpult::testing::kTestLayout;

namespace {

enum class Chosen { One, Several, None };
enum class Leave { Enter, Tab, ClickElsewhere, ToolChange, LayoutSettings, Delete, Undo, Close };

// A field, what is typed into it, and where the document keeps its value.
struct Field {
    const char* name;
    const char* typed;
    std::function<std::string(const EditorModel&)> value;
};

const ElementRef kTurnout{ElementKind::Turnout, 0};

const Field kElementFields[] = {
    // A turnout's boxes show leg 1's coil first, though its line writes leg 2's first.
    {"firstBit", "7", [](const EditorModel& m) { return std::to_string(m.layout().turnouts()[0].leg1Bit); }},
    {"secondBit", "8", [](const EditorModel& m) { return std::to_string(m.layout().turnouts()[0].leg2Bit); }},
    {"key", "q",
     [](const EditorModel& m) { return std::string(1, static_cast<char>(m.layout().turnouts()[0].key)); }},
    {"name", "Neu", [](const EditorModel& m) { return m.document().Name(kTurnout); }},
};
const Field kLayoutFields[] = {
    {"title", "Neu", [](const EditorModel& m) { return m.layout().title.value_or(""); }},
    {"scale", "20", [](const EditorModel& m) { return std::to_string(m.layout().scale); }},
    {"bytes", "3", [](const EditorModel& m) { return std::to_string(m.layout().bitCount / 8); }},
    {"gridWidth", "40", [](const EditorModel& m) { return std::to_string(m.layout().gridWidth); }},
    {"gridHeight", "30", [](const EditorModel& m) { return std::to_string(m.layout().gridHeight); }},
};

// Clicks the button of this standard kind in the next modal box.
void AnswerNextBox(QMessageBox::StandardButton answer) {
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return AnswerNextBox(answer);
        box->button(answer)->click();
    });
}

}  // namespace

Q_DECLARE_METATYPE(Chosen)
Q_DECLARE_METATYPE(Leave)

class EditorFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void LeavingAFieldNeverCrashes_data() {
        QTest::addColumn<Chosen>("chosen");
        QTest::addColumn<int>("field");
        QTest::addColumn<Leave>("leave");
        const std::pair<Leave, const char*> leaves[] = {
            {Leave::Enter, "Enter"},         {Leave::Tab, "Tab"},
            {Leave::ClickElsewhere, "click"}, {Leave::ToolChange, "tool"},
            {Leave::LayoutSettings, "Eigenschaften"}, {Leave::Delete, "L\u00F6schen"},
            {Leave::Undo, "undo"},           {Leave::Close, "close"}};
        const std::pair<Chosen, const char*> chosen[] = {
            {Chosen::One, "one"}, {Chosen::Several, "several"}, {Chosen::None, "none"}};
        for (const auto& [c, cname] : chosen) {
            const int fields = c == Chosen::One ? int(std::size(kElementFields)) : int(std::size(kLayoutFields));
            for (int f = 0; f < fields; ++f) {
                const char* fname = c == Chosen::One ? kElementFields[f].name : kLayoutFields[f].name;
                for (const auto& [l, lname] : leaves) {
                    QTest::addRow("%s %s %s", cname, fname, lname) << c << f << l;
                }
            }
        }
    }
    void LeavingAFieldNeverCrashes() {
        QFETCH(Chosen, chosen);
        QFETCH(int, field);
        QFETCH(Leave, leave);
        QTemporaryDir dir;
        const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "plan.txt";
        testing::WriteFile(file, kTestLayout);
        std::unique_ptr<EditorWindow> window = EditorWindow::Open(file, nullptr);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const EditorModel& model = window->model();
        // One step to undo before the typing.
        const ElementRef track{ElementKind::Track, 0};
        window->canvas().Select({track});
        QTest::keyClick(&window->canvas(), Qt::Key_Down);
        QCOMPARE(window->undoStack().count(), 1);
        const std::string before = model.document().Bytes();

        window->canvas().Select(chosen == Chosen::One       ? std::vector<ElementRef>{kTurnout}
                                : chosen == Chosen::Several ? std::vector<ElementRef>{kTurnout, track}
                                                            : std::vector<ElementRef>{});
        const Field& f = chosen == Chosen::One ? kElementFields[field] : kLayoutFields[field];
        auto* widget = testing::Find<QWidget>(*window, QString::fromLatin1(f.name));
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
        if (auto* box = qobject_cast<QSpinBox*>(widget)) box->selectAll();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) line->selectAll();
        QTest::keyClicks(widget, QString::fromLatin1(f.typed));

        const auto action = [&](const char* name) { testing::Find<QAction>(*window, QString::fromUtf8(name))->trigger(); };
        switch (leave) {
            case Leave::Enter:
                QTest::keyClick(widget, Qt::Key_Return);
                break;
            case Leave::Tab:
                QTest::keyClick(widget, Qt::Key_Tab);
                break;
            case Leave::ClickElsewhere:
                // Empty ground: the click also takes the selection away.
                QTest::mouseClick(&window->canvas(), Qt::LeftButton, {}, window->canvas().PositionOf({30, 14}));
                break;
            case Leave::ToolChange:
                action("tool gleis");
                break;
            case Leave::LayoutSettings:
                action("layoutSettings");
                break;
            case Leave::Delete:
                action("delete");
                break;
            case Leave::Undo:
                action("undo");
                break;
            case Leave::Close:
                AnswerNextBox(QMessageBox::Discard);
                window->close();
                break;
        }
        QCoreApplication::processEvents();
        // Focus moves on after the action, as a user's next click does.
        window->canvas().setFocus();
        QCoreApplication::processEvents();

        switch (leave) {
            case Leave::Undo:
                QCOMPARE(model.document().Bytes(), before);
                break;
            case Leave::Close:
                QVERIFY(!window->isVisible());  // discarded: the file as it was
                QCOMPARE(ReadWholeFile(file).value_or(""), std::string(kTestLayout));
                break;
            case Leave::Delete:
                if (chosen != Chosen::None) {
                    QCOMPARE(model.document().Count(ElementKind::Turnout), 0);
                    break;
                }
                [[fallthrough]];
            default:
                QCOMPARE(f.value(model), std::string(f.typed));
        }
    }

    // Seeded random short sequences of the same actions, in any order: no
    // crash, and once focus is back on the plan the fields show what the
    // document holds for the selection.
    void AnyOrderOfActions() {
        QTemporaryDir dir;
        const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "plan.txt";
        for (unsigned seed = 1; seed <= 60; ++seed) {
            testing::WriteFile(file, kTestLayout);
            std::unique_ptr<EditorWindow> window = EditorWindow::Open(file, nullptr);
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            std::mt19937 random(seed);
            const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            const EditorModel& model = window->model();
            const auto action = [&](const char* name) {
                testing::Find<QAction>(*window, QString::fromUtf8(name))->trigger();
            };
            for (int step = 0; step < 8; ++step) {
                switch (pick(8)) {
                    case 0: {  // select none, one or two elements
                        std::vector<ElementRef> chosen;
                        for (ElementKind kind : {ElementKind::Turnout, ElementKind::Section, ElementKind::Track}) {
                            if (model.document().Count(kind) > 0 && pick(2)) chosen.push_back({kind, 0});
                        }
                        window->canvas().Select(chosen);
                        break;
                    }
                    case 1: {  // type into a shown field, without leaving it
                        QList<QWidget*> fields;
                        for (const Field& f : kElementFields) fields << testing::Find<QWidget>(*window, QString::fromLatin1(f.name));
                        for (const Field& f : kLayoutFields) fields << testing::Find<QWidget>(*window, QString::fromLatin1(f.name));
                        fields.removeIf([](QWidget* w) { return !w->isVisible(); });
                        if (fields.isEmpty()) break;
                        QWidget* field = fields[pick(int(fields.size()))];
                        field->setFocus();
                        if (auto* box = qobject_cast<QSpinBox*>(field)) box->selectAll();
                        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
                        QTest::keyClicks(field, pick(2) ? QStringLiteral("5") : QStringLiteral("x"));
                        if (pick(2)) QTest::keyClick(field, pick(2) ? Qt::Key_Return : Qt::Key_Tab);
                        break;
                    }
                    case 2:
                        action("delete");
                        break;
                    case 3:
                        action("undo");
                        break;
                    case 4:
                        action("redo");
                        break;
                    case 5:
                        action("layoutSettings");
                        break;
                    case 6:
                        action(pick(2) ? "tool gleis" : "tool Ausw\u00E4hlen");
                        break;
                    case 7:
                        QTest::mouseClick(&window->canvas(), Qt::LeftButton, {},
                                          window->canvas().PositionOf({static_cast<std::uint8_t>(pick(30)), 5}));
                        break;
                }
                QCoreApplication::processEvents();
            }
            action("tool Ausw\u00E4hlen");
            window->canvas().setFocus();
            QCoreApplication::processEvents();
            const auto& selection = window->canvas().selection();
            if (selection.size() == 1 && selection.front().index < model.document().Count(selection.front().kind)) {
                auto* name = testing::Find<QLineEdit>(*window, QStringLiteral("name"));
                QVERIFY2(name->text().toStdString() == model.document().Name(selection.front()),
                         qPrintable(QStringLiteral("seed %1").arg(seed)));
            }
            window->undoStack().clear();  // closes without asking
            window.reset();
        }
    }

    // A refused bit shows the document's bit again, and the box never
    // offers more than the layout's chain.
    void BitBoxesShowWhatTheDocumentHolds() {
        QTemporaryDir dir;
        const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "plan.txt";
        testing::WriteFile(file, kTestLayout);
        std::unique_ptr<EditorWindow> window = EditorWindow::Open(file, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->canvas().Select({kTurnout});
        auto* first = testing::Find<QSpinBox>(*window, QStringLiteral("firstBit"));
        QCOMPARE(first->maximum(), 32);  // bytes 4
        first->setValue(256);
        QCOMPARE(first->value(), 32);
        QCOMPARE(window->model().layout().turnouts()[0].leg1Bit, 32);
        // A refused key: the field shows the document's key again.
        auto* key = testing::Find<QLineEdit>(*window, QStringLiteral("key"));
        key->setText(QStringLiteral("'"));
        emit key->editingFinished();
        QCOMPARE(key->text(), QStringLiteral("a"));
        // The throttle's eight bits end within the chain.
        window->canvas().Select({{ElementKind::Throttle, 0}});
        QCOMPARE(first->maximum(), 25);
    }
};

QTEST_MAIN(EditorFieldsTest)
#include "editor_fields_test.moc"
