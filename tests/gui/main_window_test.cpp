// The real main window, driven with clicks and keys; what reached the layout
// is read from the simulated register chain, what the user sees from pixels.
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <memory>

#include "bit_readout.h"
#include "gui_test_support.h"
#include "test_support.h"
#include "main_window.h"
#include "message_box.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "simulated_layout_view.h"
#include "widget_names.h"

using namespace stellpult;
using stellpult::testing::kTestLayout;
using stellpult::testing::WriteFile;

namespace {

// Two of every kind, so that keys reach the elements a load adds beyond the first.
constexpr const char* kTwoOfEach =
    "bytes 4\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "weiche 5 6 20 5 24 5 24 7 d\n"
    "agleis 3 4 2 2 8 2 b\n"
    "agleis 7 8 2 12 8 12 c\n"
    "freg 17 2 17\n"
    "freg 25 8 17\n";

// Plan elements well below a long read-out, so that their repaints are their own.
constexpr const char* kFarFromReadout =
    "bytes 32\n"
    "weiche 1 2 10 10 14 10 14 12 a\n"
    "agleis 54 55 2 14 8 14 b\n"
    "gleis 8 14 12 14 1\n";

// How many pixels of an image are mostly red, and how many near black.
struct InkCount {
    int red = 0, black = 0;
    explicit InkCount(const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
                if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++black;
            }
        }
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<PortLineLibrary> lines_;
    std::unique_ptr<PanelSession> session_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> latched_;

    template <typename T>
    T* Find(const QString& designName) {
        return testing::Find<T>(*window_, designName);
    }
    // The window's widgets by what they are; each keeps its design name.
    QTabWidget* Tabs() { return Find<QTabWidget>(widget_names::Tabs()); }
    QTabBar* TabStrip() { return Tabs()->tabBar(); }
    QPushButton* EndeButton() { return Find<QPushButton>(widget_names::EndeButton()); }
    QComboBox* PortList() { return Find<QComboBox>(widget_names::PortList()); }
    QWidget* PortLamp() { return Find<QWidget>(widget_names::PortLamp()); }
    QWidget* CurveArea() { return Find<QWidget>(widget_names::CurveArea()); }
    QLabel* CurveReadout() { return Find<QLabel>(widget_names::CurveReadout()); }
    QPushButton* SaveButton() { return Find<QPushButton>(widget_names::SaveButton()); }
    QListWidget* FileList() { return Find<QListWidget>(widget_names::FileList()); }
    QWidget* PlanView() { return Find<QWidget>(widget_names::PlanView()); }
    BitReadout* Readout() { return Find<BitReadout>(widget_names::BitReadout()); }
    QPushButton* AllOffButton() { return Find<QPushButton>(widget_names::AllOffButton()); }
    QPushButton* ResetButton() { return Find<QPushButton>(widget_names::ResetButton()); }
    QPushButton* TurnoutButton(int i) { return Find<QPushButton>(widget_names::TurnoutButton(i)); }
    QPushButton* SectionButton(int i) { return Find<QPushButton>(widget_names::SectionButton(i)); }
    QGroupBox* ThrottleFrame(int t) { return Find<QGroupBox>(widget_names::ThrottleFrame(t)); }
    QSlider* Slider(int t) { return Find<QSlider>(widget_names::Slider(t)); }
    QLabel* SpeedReadout(int t) { return Find<QLabel>(widget_names::SpeedReadout(t)); }
    QRadioButton* DirectionOption(int t, Direction d) {
        return Find<QRadioButton>(widget_names::DirectionOption(t, static_cast<int>(d)));
    }

    // Inside the button's edge, clear of its caption.
    static bool ShowsRed(QWidget* button) { return button->grab().toImage().pixelColor(3, 3) == QColor(255, 0, 0); }
    const PanelState& State() { return session_->panel().state(); }
    std::string LastLatch(int first, int last) {
        return latched_.empty() ? std::string() : latched_.back().substr(first - 1, last - first + 1);
    }

    // The line library as the program makes it: COM1 is the simulated chain,
    // COM2 a device that cannot be opened; no delay between line changes.
    static std::unique_ptr<PortLineLibrary> MakeLines() {
        return std::make_unique<PortLineLibrary>(
            LineSettings{.com1Device = "sim", .com2Device = "/nonexistent/stellpult-port", .delayUnitMicroseconds = 0});
    }

    void Write(const char* name, const std::string& bytes) {
        WriteFile(dir_.filePath(QString::fromLatin1(name)), bytes);
    }

    // A window on the test layout, the port open on the simulated chain.
    void Open(bool withSettings = true) {
        Write("anlage.txt", kTestLayout);
        Write("zwei.txt", "bytes 4\nagleis 5 6 2 2 8 2 x\n");
        if (withSettings) Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
        lines_ = MakeLines();
        latched_.clear();
        lines_->SetLatchListener(
            [this](const std::vector<bool>& outputs) { latched_.push_back(testing::BitText(outputs)); });
        session_ = std::make_unique<PanelSession>(*lines_, dir_.path().toStdString());
        window_ = std::make_unique<MainWindow>(*session_);
        session_->Start();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // Loads another file of the folder as a choice in the file list does.
    void Load(const char* name) {
        session_->Run([name](Panel& p) { p.ChooseLayoutFile(name); });
    }
    void ClickFile(const QString& name) {
        const auto items = FileList()->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(FileList()->viewport(), Qt::LeftButton, {}, FileList()->visualItemRect(items[0]).center());
    }
    // Ends the load's coil pulse at once.
    void Settle() {
        session_->Run([](Panel& p) { p.EndPulses(); });
    }

private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void cleanup() {
        window_.reset();
        session_.reset();
        lines_.reset();
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(dir_.filePath(name));
    }

    void firstStartWithoutSettingsAsksForAFile() {
        MessageBox::SetNextAnswer();
        Open(false);
        const auto message = MessageBox::TakeLastAnswered();
        QVERIFY(message);
        QCOMPARE(message->title, QStringLiteral("Fehler..."));
        QCOMPARE(message->text, QStringLiteral("Bitte eine Konfigurationsdatei ausw\u00E4hlen"));
        QCOMPARE(message->icon, QMessageBox::NoIcon);
        QCOMPARE(Tabs()->currentIndex(), 0);
        QCOMPARE(window_->size(), QSize(774, 523));  // the design size
        QVERIFY(latched_.empty());
        QCOMPARE(PortLamp()->toolTip(), QStringLiteral("Keine Schnittstelle gew\u00E4hlt"));

        // Picking a file in the list loads it.
        ClickFile(QStringLiteral("anlage.txt"));
        QCOMPARE(Tabs()->currentIndex(), 1);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Testanlage"));
    }

    void planStandsWhereTheLayoutPutsIt() {
        Open();
        QCOMPARE(window_->size(), QSize(768, 600));  // 11520 x 9000 twips
        QCOMPARE(window_->pos(), QPoint(0, 0));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Testanlage"));
        QCOMPARE(EndeButton()->geometry().topLeft(), QPoint(768 - 73, 0));
        // 3412.5, 1612.5 twips; 1612.5, 532.5 twips; 7200, 360 twips.
        QCOMPARE(TurnoutButton(0)->geometry(), QRect(228, 108, 25, 25));
        QCOMPARE(TurnoutButton(0)->text(), QStringLiteral("a"));
        QCOMPARE(SectionButton(0)->geometry(), QRect(108, 36, 25, 25));
        QCOMPARE(ThrottleFrame(0)->pos(), QPoint(480, 24));
        QVERIFY(ThrottleFrame(0)->isVisible());
        QVERIFY(!ThrottleFrame(1)->isVisible());
        QCOMPARE(Readout()->pos(), QPoint(0, 0));
        // skaus 1 20 and skwei 8 20: 360, 7200 and 2880, 7200 twips.
        QCOMPARE(AllOffButton()->pos(), QPoint(24, 480));
        QCOMPARE(ResetButton()->pos(), QPoint(192, 480));
    }

    // Whatever the layout says, "Alles aus" is seen and pressed: the widget
    // under its centre is itself, and neither button covers the other or a
    // scroll bar. The same table runs on a tiny screen (tests/CMakeLists.txt).
    void allOffCannotBeHidden_data() {
        QTest::addColumn<QByteArray>("places");
        QTest::addColumn<bool>("large");
        QTest::newRow("fits") << QByteArray("skaus 1 20\nskwei 8 20\n") << false;
        QTest::newRow("beyond a small window") << QByteArray("skaus 60 40\nskwei 60 45\n") << false;
        QTest::newRow("both beyond the screen") << QByteArray("skaus 80 45\nskwei 80 47\n") << true;
        QTest::newRow("one beyond the screen") << QByteArray("skaus 1 5\nskwei 80 47\n") << true;
        QTest::newRow("all-off beyond the screen") << QByteArray("skaus 80 45\nskwei 1 5\n") << true;
        QTest::newRow("same place") << QByteArray("skaus 1 20\nskwei 1 20\n") << false;
        QTest::newRow("same place beyond") << QByteArray("skaus 80 47\nskwei 80 47\n") << true;
        QTest::newRow("under the read-out") << QByteArray("skaus 0 0\nskwei 0 0\n") << false;
    }
    void allOffCannotBeHidden() {
        QFETCH(QByteArray, places);
        QFETCH(bool, large);
        const std::string plan = large ? "breit 90\nhoch 50\nma\xC3\x9Fstab 360\n" : "";
        Write("gross.txt",
              "bytes 4\n" + plan + "weiche 1 2 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\n" + places.toStdString());
        Open();
        Load("gross.txt");
        Settle();
        const auto under = [this](QWidget* button) {
            return window_->childAt(button->mapTo(window_.get(), button->rect().center()));
        };
        QCOMPARE(under(AllOffButton()), AllOffButton());
        QCOMPARE(under(ResetButton()), ResetButton());
        const auto inWindow = [this](QWidget* w) { return QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size()); };
        const QRect allOff = inWindow(AllOffButton());
        const QRect reset = inWindow(ResetButton());
        QVERIFY(!allOff.intersects(reset));
        QVERIFY(window_->rect().contains(allOff));
        QVERIFY(window_->rect().contains(reset));
        for (QScrollBar* bar : window_->findChildren<QScrollBar*>()) {
            if (!bar->isVisible()) continue;
            QVERIFY(!inWindow(bar).intersects(allOff));
            QVERIFY(!inWindow(bar).intersects(reset));
        }
        // And it is pressed: the click stops everything.
        session_->Run([](Panel& p) { p.CycleSection(0); });
        QVERIFY(State().SectionColour(0) != kOffColour);
        QTest::mouseClick(AllOffButton(), Qt::LeftButton);
        QCOMPARE(State().SectionColour(0), kOffColour);
    }

    // A layout that loads with warnings says so under the plan, the line
    // opens them, and the elements they name are ringed; a clean one shows
    // neither. Loading goes on either way.
    void warningsShowOnThePlan_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("line");  // empty: no line
        QTest::addColumn<bool>("turnoutRinged");
        QTest::addColumn<bool>("sectionRinged");
        // The test layout's track ends at nothing: named a buffer stop, it may.
        QTest::newRow("clean") << QByteArray(kTestLayout).replace("gleis 8 2 12 2 1", "gleis 8 2 12 2 1 ' Prellbock")
                               << QString() << false << false;
        QTest::newRow("turnout beyond the chain")
            << QByteArray("bytes 1\nweiche 9 10 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\n")
            << QStringLiteral("1 Warnung \u2013 Details") << true << false;
        // The shared bits are told on the section's line, the later of the two.
        QTest::newRow("sections: shared bits, beyond the chain")
            << QByteArray("bytes 1\nweiche 3 4 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\nagleis 9 10 2 12 8 12 c\n")
            << QStringLiteral("2 Warnungen \u2013 Details") << false << true;
    }
    void warningsShowOnThePlan() {
        QFETCH(QByteArray, layout);
        QFETCH(QString, line);
        QFETCH(bool, turnoutRinged);
        QFETCH(bool, sectionRinged);
        Open();
        Write("warnung.txt", layout.toStdString());
        Load("warnung.txt");
        Settle();
        QCOMPARE(Tabs()->currentIndex(), 1);  // loaded all the same
        auto* warnings = Find<QPushButton>(widget_names::LoadWarningsLine());
        QCOMPARE(warnings->isVisible(), !line.isEmpty());
        // Just outside the button's top left corner, where the ring runs.
        const auto ringed = [this](QWidget* button) {
            const QPoint corner = button->geometry().topLeft() - QPoint(2, 2);
            return PlanView()->grab().toImage().pixelColor(corner) == QColor(200, 80, 0);
        };
        QCOMPARE(ringed(TurnoutButton(0)), turnoutRinged);
        QCOMPARE(ringed(SectionButton(0)), sectionRinged);
        if (line.isEmpty()) return;
        QVERIFY2(warnings->text().endsWith(line), qPrintable(warnings->text()));
        QCOMPARE(window_->childAt(warnings->mapTo(window_.get(), warnings->rect().center())), warnings);
        MessageBox::SetNextAnswer();
        QTest::mouseClick(warnings, Qt::LeftButton);
        const auto details = MessageBox::TakeLastAnswered();
        QVERIFY(details);
        QVERIFY2(details->text.startsWith(QStringLiteral("Zeile ")), qPrintable(details->text));
    }

    // The read-outs say what they show; the throttles are 0 and 1 as in the
    // README and the checker. The bit read-out lets the mouse through, so its
    // tooltip comes by way of the plan under it.
    void readoutsExplainThemselves() {
        Open();
        Write("zweimal.txt", kTwoOfEach);
        Load("zweimal.txt");
        Settle();
        const struct {
            QWidget* widget;
            const char* says;
        } cases[] = {
            {ThrottleFrame(0), "Fahrregler 0"},
            {ThrottleFrame(1), "Fahrregler 1"},
            {SpeedReadout(0), "Fahrregler 0: Fahrstufe / Wert"},
            {SpeedReadout(1), "Fahrregler 1: Fahrstufe / Wert"},
            {CurveArea(), "waagrecht die Fahrstufe (0 bis 28), senkrecht der Wert"},
        };
        for (const auto& c : cases) {
            QVERIFY2(c.widget->toolTip().contains(QString::fromUtf8(c.says)), qPrintable(c.widget->toolTip()));
        }
        const QPoint onReadout = Readout()->mapToGlobal(QPoint(4, 4));
        QHelpEvent help(QEvent::ToolTip, PlanView()->mapFromGlobal(onReadout), onReadout);
        QApplication::sendEvent(PlanView(), &help);
        QVERIFY2(QToolTip::text().contains(QStringLiteral("Bit 1 steht links")), qPrintable(QToolTip::text()));
    }

    void clicksReachTheLayout() {
        Open();
        QCOMPARE(latched_.front().substr(0, 2), std::string("01"));  // the load pulsed leg 1
        QTRY_COMPARE_WITH_TIMEOUT(LastLatch(1, 2), std::string("00"), 2000);

        QTest::mouseClick(TurnoutButton(0), Qt::LeftButton);
        QCOMPARE(LastLatch(1, 2), std::string("10"));
        QVERIFY(ShowsRed(TurnoutButton(0)));
        QTRY_COMPARE_WITH_TIMEOUT(LastLatch(1, 2), std::string("00"), 2000);
        QVERIFY(!ShowsRed(TurnoutButton(0)));

        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        QCOMPARE(LastLatch(3, 4), std::string("10"));
        QCOMPARE(Readout()->text().toStdString(), State().readout);

        // Forward, then the slider up one step from the keyboard.
        QTest::mouseClick(DirectionOption(0, Direction::Forward), Qt::LeftButton);
        auto* slider = Slider(0);
        QVERIFY(slider->hasFocus());
        QTest::keyClick(slider, Qt::Key_Up);
        QCOMPARE(slider->value(), 1);
        QCOMPARE(LastLatch(17, 24), std::string("01010000"));
        QCOMPARE(SpeedReadout(0)->text(), QStringLiteral("1 / 5"));
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->value(), 8);

        const std::size_t before = latched_.size();
        QTest::mouseClick(AllOffButton(), Qt::LeftButton);
        QCOMPARE(latched_.size(), before + 2);
        QCOMPARE(LastLatch(1, 32), std::string(32, '0'));
        QCOMPARE(slider->value(), 0);
        QVERIFY(DirectionOption(0, Direction::Stop)->isChecked());
    }

    // Keys typed on any of the plan's controls reach the panel, also on the
    // elements a load adds beyond the first of each kind, and on throttle 1.
    void keysReachThePanelFromThePlansControls() {
        Open();
        Write("zweimal.txt", kTwoOfEach);
        Load("zweimal.txt");
        Settle();
        QVERIFY(ThrottleFrame(1)->isVisible());
        const struct {
            const char* where;
            std::function<QWidget*()> control;
            char key;
            std::function<bool()> reached;
        } cases[] = {
            {"slider 0", [&] { return Slider(0); }, 'a', [&] { return State().Turnout(0).leg == TurnoutLeg::Leg2; }},
            {"reverse of throttle 0", [&] { return DirectionOption(0, Direction::Reverse); }, 'b',
             [&] { return State().Section(0).feed == SectionFeed::Throttle0; }},
            {"turnout button 1", [&] { return TurnoutButton(1); }, 'c',
             [&] { return State().Section(1).feed == SectionFeed::Throttle0; }},
            {"section button 1", [&] { return SectionButton(1); }, 'd',
             [&] { return State().Turnout(1).leg == TurnoutLeg::Leg2; }},
            {"slider 1", [&] { return Slider(1); }, 'c',
             [&] { return State().Section(1).feed == SectionFeed::Throttle1; }},
            {"stop of throttle 1", [&] { return DirectionOption(1, Direction::Stop); }, 'a',
             [&] { return State().Turnout(0).leg == TurnoutLeg::Leg1; }},
        };
        for (const auto& c : cases) {
            QTest::keyClick(c.control(), c.key);
            if (!c.reached()) QFAIL(qPrintable(QStringLiteral("key %1 on %2 not handled").arg(c.key).arg(c.where)));
        }

        // Throttle 1 forward from the keyboard, then its slider up one step.
        QTest::keyClick(SectionButton(1), 'V');
        QVERIFY(DirectionOption(1, Direction::Forward)->isChecked());
        QVERIFY(Slider(1)->hasFocus());
        QTest::keyClick(Slider(1), Qt::Key_Up);
        QCOMPARE(LastLatch(25, 32), std::string("01010000"));
        QCOMPARE(SpeedReadout(1)->text(), QStringLiteral("1 / 5"));
        QCOMPARE(LastLatch(17, 24), std::string("00000000"));  // throttle 0 untouched
    }

    void keysComeOnlyFromThePanelsControls() {
        Open();
        Settle();
        QTest::keyClick(AllOffButton(), Qt::Key_B, Qt::NoModifier);
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle0);
        QTest::keyClick(TabStrip(), Qt::Key_B);
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle1);
        QTest::keyClick(PortList(), Qt::Key_B);
        QTest::keyClick(FileList(), Qt::Key_B);
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle1);
    }

    // Keys typed into the window (not onto a chosen control) act as soon as
    // the plan is in front, however it came there, and after a click on the
    // plan's background: no control that passes no keys keeps the focus, and
    // no button is handed it.
    void keysActRightAfterThePlanComesToTheFront_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("file chosen") << QStringLiteral("file");
        QTest::newRow("file chosen, then the tab clicked") << QStringLiteral("tab");
        QTest::newRow("background of the plan clicked") << QStringLiteral("background");
    }
    void keysActRightAfterThePlanComesToTheFront() {
        QFETCH(QString, how);
        Open();
        Settle();
        const auto clickTabOf = [this](Page page) {
            QTest::mouseClick(TabStrip(), Qt::LeftButton, {}, TabStrip()->tabRect(static_cast<int>(page)).center());
        };
        clickTabOf(Page::Config);
        QCOMPARE(Tabs()->currentIndex(), static_cast<int>(Page::Config));
        ClickFile(QStringLiteral("zwei.txt"));
        QCOMPARE(State().loadedFile, std::string("zwei.txt"));
        if (how == QStringLiteral("tab")) {
            clickTabOf(Page::Config);
            clickTabOf(Page::Gleisplan);
        }
        QCOMPARE(Tabs()->currentIndex(), static_cast<int>(Page::Gleisplan));
        if (how == QStringLiteral("background")) {
            AllOffButton()->setFocus();
            const QPoint empty = PlanView()->rect().center();
            QVERIFY(!PlanView()->childAt(empty));
            QTest::mouseClick(PlanView(), Qt::LeftButton, {}, empty);
        }
        // Through the window system, to whatever has the focus: no button
        // the switch happened to focus takes Space as a click.
        QTest::keyClick(window_->windowHandle(), Qt::Key_Space);
        QCOMPARE(State().Section(0).feed, SectionFeed::Off);
        QTest::keyClick(window_->windowHandle(), 'x');
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle0);
        QTest::keyClick(window_->windowHandle(), Qt::Key_Minus);
        QCOMPARE(State().Section(0).feed, SectionFeed::Off);
    }

    // A key on "Ende" is handled and leaves the focus there; only Tab and
    // Backtab from "Ende" land on the tab strip.
    void keysOnEnde() {
        Open();
        Settle();
        EndeButton()->setFocus();
        QTest::keyClick(EndeButton(), Qt::Key_A);
        QCOMPARE(State().Turnout(0).leg, TurnoutLeg::Leg2);
        QTest::qWait(50);
        QVERIFY(EndeButton()->hasFocus());
        for (const Qt::Key away : {Qt::Key_Tab, Qt::Key_Backtab}) {
            EndeButton()->setFocus();
            QTest::keyClick(EndeButton(), away);
            QTRY_VERIFY(TabStrip()->hasFocus());
        }
    }

    void endeClearsEverythingAndCloses_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"Esc on the tab strip", "Esc on a slider", "Esc on the file list",
                                "Esc on the port list", "Space on Ende", "click on Ende"}) {
            QTest::newRow(how) << QString::fromLatin1(how);
        }
    }
    void endeClearsEverythingAndCloses() {
        QFETCH(QString, how);
        Open();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        QCOMPARE(LastLatch(3, 4), std::string("10"));
        if (how == QStringLiteral("Esc on the tab strip")) {
            QTest::keyClick(TabStrip(), Qt::Key_Escape);
        } else if (how == QStringLiteral("Esc on a slider")) {
            QTest::keyClick(Slider(0), Qt::Key_Escape);
        } else if (how == QStringLiteral("Esc on the file list")) {
            QTest::keyClick(FileList(), Qt::Key_Escape);
        } else if (how == QStringLiteral("Esc on the port list")) {
            QTest::keyClick(PortList(), Qt::Key_Escape);
        } else if (how == QStringLiteral("Space on Ende")) {
            // A hand takes a while between pressing and letting go.
            EndeButton()->setFocus();
            QTest::keyPress(EndeButton(), Qt::Key_Space);
            QTest::qWait(50);
            QTest::keyRelease(EndeButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(EndeButton(), Qt::LeftButton);
        }
        QCOMPARE(LastLatch(1, 32), std::string(32, '0'));
        QVERIFY(!window_->isVisible());
        QCOMPARE(State().port, PortStatus::Open);  // closed by the window, not failed
        QVERIFY(!lines_->simulated());
    }

    // Esc in an open drop-down closes the drop-down, as in every program.
    void escapeInAnOpenPopupOnlyClosesIt() {
        Open();
        Tabs()->setCurrentIndex(static_cast<int>(Page::Config));
        PortList()->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QTest::qWait(50);
        QVERIFY(window_->isVisible());
        QVERIFY(lines_->simulated());
    }

    // The close box ends the running pulse and keeps the rest, and the
    // window shows what was sent last.
    void closeBoxEndsThePulseOnScreenToo() {
        Open();
        Settle();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        QTest::mouseClick(TurnoutButton(0), Qt::LeftButton);
        QCOMPARE(LastLatch(1, 4), std::string("1010"));
        QVERIFY(ShowsRed(TurnoutButton(0)));
        window_->close();
        QCOMPARE(LastLatch(1, 4), std::string("0010"));
        QVERIFY(!ShowsRed(TurnoutButton(0)));
        QCOMPARE(Readout()->text().toStdString(), State().readout);
        QVERIFY(!lines_->simulated());
    }

    void curveDragAtDesignSize() {
        Open();
        QTest::mouseClick(TabStrip(), Qt::LeftButton, {}, TabStrip()->tabRect(0).center());
        auto* area = CurveArea();
        const QPointF at(1000 / 15.0, 2000 / 15.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        QCOMPARE(CurveReadout()->text(), QStringLiteral("6 / 63"));
        QCOMPARE(int{State().curve[13]}, 63);
        QCOMPARE(int{State().curve[14]}, 64);

        QMouseEvent rightDrag(QEvent::MouseMove, QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                              Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(area, &rightDrag);
        QCOMPARE(CurveReadout()->text(), QStringLiteral("6 / 63"));
    }

    // Another file starts from everything off; what earlier files set that
    // this one does not stays: the title and the command buttons' places.
    void anotherFileStartsFromEverythingOff() {
        Open();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        session_->Run([](Panel& p) {
            p.ChooseDirection(0, Direction::Forward);
            p.SetStep(0, 28);
        });
        ClickFile(QStringLiteral("zwei.txt"));
        QCOMPARE(State().layoutFile, std::string("zwei.txt"));
        QCOMPARE(State().Section(0).feed, SectionFeed::Off);
        QCOMPARE(LastLatch(3, 6), std::string("0000"));
        QCOMPARE(LastLatch(17, 24), std::string("00000000"));
        QCOMPARE(SectionButton(0)->text(), QStringLiteral("x"));
        QVERIFY(!TurnoutButton(0)->isVisible());  // no turnouts now
        QVERIFY(!ThrottleFrame(0)->isVisible());
        QCOMPARE(window_->windowTitle(), QStringLiteral("Testanlage"));
        QCOMPARE(AllOffButton()->pos(), QPoint(24, 480));
        QCOMPARE(ResetButton()->pos(), QPoint(192, 480));

        ClickFile(QStringLiteral("anlage.txt"));  // the throttle is back, on stop at 0
        QCOMPARE(Slider(0)->value(), 0);
        QCOMPARE(SpeedReadout(0)->text(), QStringLiteral("0 / 0"));
        QVERIFY(DirectionOption(0, Direction::Stop)->isChecked());
    }
    // The highlight the user moves stays where the user put it while the
    // timer ticks; Return loads the highlighted file.
    void keyboardPicksTheHighlightedFile() {
        Open();
        Settle();
        Tabs()->setCurrentIndex(static_cast<int>(Page::Config));
        FileList()->setFocus();
        QCOMPARE(FileList()->currentItem()->text(), QStringLiteral("anlage.txt"));
        QTest::keyClick(FileList(), Qt::Key_Down);  // paramet.txt
        QTest::keyClick(FileList(), Qt::Key_Down);  // zwei.txt
        QTest::qWait(300);
        QCOMPARE(FileList()->currentItem()->text(), QStringLiteral("zwei.txt"));
        QTest::keyClick(FileList(), Qt::Key_Return);
        QCOMPARE(State().layoutFile, std::string("zwei.txt"));

        // Type-ahead.
        Tabs()->setCurrentIndex(static_cast<int>(Page::Config));
        FileList()->setFocus();
        QTest::keyClick(FileList(), 'a');
        QTest::qWait(300);
        QCOMPARE(FileList()->currentItem()->text(), QStringLiteral("anlage.txt"));
        QTest::keyClick(FileList(), Qt::Key_Return);
        QCOMPARE(State().layoutFile, std::string("anlage.txt"));
    }

    void fileListFollowsTheFolder() {
        Open();
        auto* files = FileList();
        WriteFile(dir_.filePath(QStringLiteral("NEU.TXT")), "bytes 1\n");
        QTRY_COMPARE_WITH_TIMEOUT(files->findItems(QStringLiteral("NEU.TXT"), Qt::MatchExactly).size(), 1, 5000);
        QFile::remove(dir_.filePath(QStringLiteral("NEU.TXT")));
        QTRY_COMPARE_WITH_TIMEOUT(files->findItems(QStringLiteral("NEU.TXT"), Qt::MatchExactly).size(), 0, 5000);
    }

    void failedSaveIsShownAndStaysOnConfig() {
        Open();
        // A read-only settings file is refused, not replaced.
        const QString settings = dir_.filePath(QStringLiteral("paramet.txt"));
        QFile::setPermissions(settings, QFileDevice::ReadOwner);
        Tabs()->setCurrentIndex(0);
        MessageBox::SetNextAnswer();
        QTest::mouseClick(SaveButton(), Qt::LeftButton);
        const auto message = MessageBox::TakeLastAnswered();
        QVERIFY(message);
        QCOMPARE(message->icon, QMessageBox::Warning);
        QVERIFY(message->text.contains(QStringLiteral("paramet.txt")));
        QCOMPARE(Tabs()->currentIndex(), 0);
        QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The lamp and the read-out's colour say whether the port works.
    void lampAndReadoutShowThePort() {
        Open();
        const auto lamp = [&] {
            const QImage image = PortLamp()->grab().toImage();
            return image.pixelColor(image.rect().center());
        };
        QCOMPARE(lamp(), QColor(0, 255, 0));
        InkCount ink(Readout()->grab().toImage());
        QVERIFY(ink.black > 0);
        QCOMPARE(ink.red, 0);

        Tabs()->setCurrentIndex(static_cast<int>(Page::Config));
        QTest::keyClick(PortList(), Qt::Key_Down);  // COM2:, which cannot be opened
        QCOMPARE(State().portIndex, 1);
        QCOMPARE(lamp(), QColor(255, 0, 0));
        ink = InkCount(Readout()->grab().toImage());
        QVERIFY(ink.red > 0);
        QCOMPARE(ink.black, 0);

        QTest::keyClick(PortList(), Qt::Key_Up);
        QCOMPARE(lamp(), QColor(0, 255, 0));
    }

    void simulatedLayoutShowsEachLatch() {
        Open();
        SimulatedLayoutView view;
        lines_->SetLatchListener([&](const std::vector<bool>& outputs) {
            latched_.push_back(testing::BitText(outputs));
            view.ShowOutputs(outputs);
        });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The view never takes the focus; the offscreen platform activates every new window.
        if (QGuiApplication::platformName() != QStringLiteral("offscreen")) QVERIFY(window_->isActiveWindow());
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        QCOMPARE(view.outputs().size(), std::size_t{32});
        std::string shown;
        for (bool b : view.outputs()) shown.push_back(b ? '1' : '0');
        QCOMPARE(shown, latched_.back());
        const QImage image = view.grab().toImage();
        const auto lit = [&](int n) { return image.pixelColor(view.LampRect(n).center() + QPoint(0, 7)).red() > 200; };
        QVERIFY(lit(3));
        QVERIFY(!lit(4));
        QVERIFY(!lit(1));
        QCOMPARE(view.LampRect(9).top(), view.LampRect(1).top() + view.LampRect(2).left() - view.LampRect(1).left());
    }

    // What is on screen after many small repaints of the read-out equals a full repaint.
    void readoutRepaintsCleanly() {
        Open();
        // Far along a long row, where a glyph drifting off its cell would show.
        Write("breit.txt", "bytes 32\nagleis 54 55 2 2 8 2 b\n");
        Load("breit.txt");
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(SectionButton(0), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QCOMPARE(Readout()->text().toStdString(), State().readout);
        const QRect area(Readout()->mapTo(window_.get(), QPoint(0, 0)), Readout()->size());
        const QImage shown = window_->screen()->grabWindow(window_->winId()).toImage();
        if (shown.isNull()) QSKIP("this platform cannot grab what is on screen");
        const QImage fresh = window_->grab().toImage().copy(area);
        QCOMPARE(shown.copy(area).convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    }

    // What is on the screen after operations all over the plan equals a
    // fresh render of the whole page: every changed element was repainted,
    // and nothing beside it was painted over.
    void screenShowsWhatAFreshRenderShows() {
        Open();
        Write("fern.txt", kFarFromReadout);
        Load("fern.txt");
        Settle();
        QTest::qWait(50);  // painted whole once; from here on only what changes is painted
        // Each ends other than it was painted: leg 2 active, the section and
        // the plain track it feeds on throttle 0, bit 54 of the read-out set.
        QTest::mouseClick(TurnoutButton(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        Settle();
        QTest::qWait(50);
        QCOMPARE(Readout()->text().toStdString(), State().readout);
        QWidget* page = Tabs()->currentWidget();
        const QRect area(page->mapTo(window_.get(), QPoint(0, 0)), page->size());
        const QImage shown = window_->screen()->grabWindow(window_->winId()).toImage();
        if (shown.isNull()) QSKIP("this platform cannot grab what is on screen");
        const QImage fresh = window_->grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.copy(area).convertToFormat(QImage::Format_RGB32), fresh);
    }

    void picture() {
        Open();
        Settle();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);  // section 1 on throttle 0
        const QImage page = PlanView()->grab().toImage();
        // Leg 1 of the turnout runs from (240, 120) to (336, 120) px: active, black.
        QCOMPARE(page.pixelColor(300, 120), QColor(0, 0, 0));
        // Leg 2 ends at (336, 168): inactive, light grey.
        QCOMPARE(page.pixelColor(330, 164), QColor(224, 224, 224));
        // The plain track from (192, 48) to (288, 48) is fed by that section: cyan.
        QCOMPARE(page.pixelColor(240, 48), QColor(0, 255, 255));
        // The page around the plan is not that light grey, or nothing off would show.
        const QImage window = window_->grab().toImage();
        QVERIFY(window.pixelColor(PlanView()->mapTo(window_.get(), QPoint(600, 300))) != QColor(224, 224, 224));
        // Kept for a look after the run, in a folder of this run's own.
        QTemporaryDir pictures(QDir::temp().filePath(QStringLiteral("stellpult-gui-XXXXXX")));
        pictures.setAutoRemove(false);
        const QString path = pictures.filePath(QStringLiteral("gleisplan.png"));
        QVERIFY(page.save(path));
        qInfo("plan page saved as %s", qPrintable(path));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
