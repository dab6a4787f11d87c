// The real main window, driven with clicks and keys; what reached the layout
// is read from the simulated register chain.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

#include "bit_readout.h"
#include "main_window.h"
#include "port_line_library.h"
#include "simulated_layout_view.h"

using namespace stellpult;

namespace {

constexpr const char* kLayout =
    "titel Testanlage\n"
    "bytes 4\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "agleis 3 4 2 2 8 2 b\n"
    "gleis 8 2 12 2 1\n"
    "freg 17 20 1\n";

void Write(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Presses OK on the next modal message box and hands back its title and text.
struct MessageCatcher {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    void Arm() {
        QTimer::singleShot(50, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return Arm();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<PortLineLibrary> lines_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> latched_;

    template <typename T>
    T* Find(const QString& designName) {
        auto* widget = window_->findChild<T*>(designName);
        if (!widget) qFatal("no widget %s", qPrintable(designName));
        return widget;
    }
    // The window's widgets by what they are; each keeps its design name.
    QTabWidget* Tabs() { return Find<QTabWidget>(QStringLiteral("SSTab1")); }
    QTabBar* TabStrip() { return Tabs()->tabBar(); }
    QPushButton* EndeButton() { return Find<QPushButton>(QStringLiteral("ende")); }
    QComboBox* PortList() { return Find<QComboBox>(QStringLiteral("Combo1")); }
    QWidget* PortLamp() { return Find<QWidget>(QStringLiteral("Shape1")); }
    QWidget* CurveArea() { return Find<QWidget>(QStringLiteral("Picture1")); }
    QLabel* CurveReadout() { return Find<QLabel>(QStringLiteral("Label3")); }
    QPushButton* SaveButton() { return Find<QPushButton>(QStringLiteral("Command5")); }
    QListWidget* FileList() { return Find<QListWidget>(QStringLiteral("File1")); }
    QWidget* PlanView() { return Find<QWidget>(QStringLiteral("tabframe1Plan")); }
    BitReadout* Readout() { return Find<BitReadout>(QStringLiteral("Label1")); }
    QPushButton* AllOffButton() { return Find<QPushButton>(QStringLiteral("Command3")); }
    QPushButton* ResetButton() { return Find<QPushButton>(QStringLiteral("Command4")); }
    QPushButton* TurnoutButton(int i) { return Find<QPushButton>(QStringLiteral("Command1_%1").arg(i)); }
    QPushButton* SectionButton(int i) { return Find<QPushButton>(QStringLiteral("Command2_%1").arg(i)); }
    QGroupBox* ThrottleFrame(int t) { return Find<QGroupBox>(QStringLiteral("Frame1_%1").arg(t)); }
    QSlider* Slider(int t) { return Find<QSlider>(QStringLiteral("VScroll1_%1").arg(t)); }
    QLabel* SpeedReadout(int t) { return Find<QLabel>(QStringLiteral("Label2_%1").arg(t)); }
    QRadioButton* DirectionOption(int t, Direction d) {
        return Find<QRadioButton>(QStringLiteral("Option3_%1").arg(3 * t + static_cast<int>(d)));
    }

    // Inside the button's edge, clear of its caption.
    static bool ShowsRed(QWidget* button) { return button->grab().toImage().pixelColor(3, 3) == QColor(255, 0, 0); }
    const PanelState& State() { return window_->panel().state(); }
    std::string LastLatch(int first, int last) {
        return latched_.empty() ? std::string() : latched_.back().substr(first - 1, last - first + 1);
    }

    // A window on the layout above, the port open on the simulated chain.
    void Open(bool withSettings = true) {
        Write(dir_.filePath(QStringLiteral("anlage.txt")), kLayout);
        Write(dir_.filePath(QStringLiteral("zwei.txt")), "bytes 4\nagleis 5 6 2 2 8 2 x\n");
        if (withSettings) Write(dir_.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        qputenv("STELLPULT_COM1", "sim");
        lines_ = std::make_unique<PortLineLibrary>();
        lines_->setDelayUnitMicroseconds(0);
        latched_.clear();
        lines_->SetLatchListener([this](const std::vector<bool>& outputs) {
            std::string s;
            for (bool b : outputs) s.push_back(b ? '1' : '0');
            latched_.push_back(s);
        });
        window_ = std::make_unique<MainWindow>(*lines_, dir_.path().toStdString());
        window_->Start();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void cleanup() {
        window_.reset();
        lines_.reset();
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(dir_.filePath(name));
    }

    void firstStartWithoutSettingsAsksForAFile() {
        MessageCatcher message;
        message.Arm();
        Open(false);
        QCOMPARE(message.title, QStringLiteral("Fehler..."));
        QCOMPARE(message.text, QStringLiteral("Bitte eine Konfigurationsdatei ausw\u00E4hlen"));
        QCOMPARE(message.icon, QMessageBox::NoIcon);
        QCOMPARE(Tabs()->currentIndex(), 0);
        QCOMPARE(window_->size(), QSize(774, 523));  // the design size
        QVERIFY(latched_.empty());
        QCOMPARE(PortLamp()->toolTip(), QStringLiteral("Keine Schnittstelle gew\u00E4hlt"));

        // Picking a file in the list loads it.
        auto* files = FileList();
        const auto items = files->findItems(QStringLiteral("anlage.txt"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items[0]).center());
        QCOMPARE(Tabs()->currentIndex(), 1);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Testanlage"));
    }

    void planStandsWhereTheLayoutPutsIt() {
        Open();
        QCOMPARE(window_->size(), QSize(768, 600));  // 11520 x 9000 twips
        QCOMPARE(window_->pos(), QPoint(0, 0));
        QCOMPARE(EndeButton()->geometry().topLeft(), QPoint(768 - 73, 0));
        // 3412.5, 1612.5 twips; 1612.5, 532.5 twips; 7200, 360 twips.
        QCOMPARE(TurnoutButton(0)->geometry(), QRect(228, 108, 25, 25));
        QCOMPARE(TurnoutButton(0)->text(), QStringLiteral("a"));
        QCOMPARE(SectionButton(0)->geometry(), QRect(108, 36, 25, 25));
        QCOMPARE(ThrottleFrame(0)->pos(), QPoint(480, 24));
        QVERIFY(ThrottleFrame(0)->isVisible());
        QVERIFY(!ThrottleFrame(1)->isVisible());
        QCOMPARE(Readout()->pos(), QPoint(0, 0));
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

    void keysComeOnlyFromThePanelsControls() {
        Open();
        QTRY_COMPARE_WITH_TIMEOUT(LastLatch(1, 2), std::string("00"), 2000);
        QTest::keyClick(AllOffButton(), Qt::Key_B, Qt::NoModifier);
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle0);
        QTest::keyClick(TabStrip(), Qt::Key_B);
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle1);
        QTest::keyClick(PortList(), Qt::Key_B);
        QTest::keyClick(FileList(), Qt::Key_B);
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle1);

        // A key on "Ende" is handled, then the focus passes to the tab strip.
        auto* ende = EndeButton();
        ende->setFocus();
        QTest::keyClick(ende, Qt::Key_A);
        QCOMPARE(State().Turnout(0).leg, TurnoutLeg::Leg2);
        QTRY_VERIFY(TabStrip()->hasFocus());

        // Tabbing away from "Ende" lands on the tab strip too.
        ende->setFocus();
        QTest::keyClick(ende, Qt::Key_Tab);
        QTRY_VERIFY(TabStrip()->hasFocus());
    }

    void escapeClearsEverythingAndCloses() {
        Open();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        QTest::keyClick(TabStrip(), Qt::Key_Escape);
        QCOMPARE(LastLatch(1, 32), std::string(32, '0'));
        QVERIFY(!window_->isVisible());
        QCOMPARE(State().lamp, kGreen);  // closed by the window, not failed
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

    void reloadKeepsOutputsAndSectionStates() {
        Open();
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);
        auto* files = FileList();
        const auto items = files->findItems(QStringLiteral("zwei.txt"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items[0]).center());
        QCOMPARE(State().LayoutFile, std::string("zwei.txt"));
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle0);
        QCOMPARE(LastLatch(3, 4), std::string("10"));
        QCOMPARE(SectionButton(0)->text(), QStringLiteral("x"));
        QVERIFY(!TurnoutButton(0)->isVisible());  // no turnouts now
        QVERIFY(!ThrottleFrame(0)->isVisible());
    }

    void fileListFollowsTheFolder() {
        Open();
        auto* files = FileList();
        Write(dir_.filePath(QStringLiteral("NEU.TXT")), "bytes 1\n");
        QTRY_COMPARE_WITH_TIMEOUT(files->findItems(QStringLiteral("NEU.TXT"), Qt::MatchExactly).size(), 1, 5000);
        QFile::remove(dir_.filePath(QStringLiteral("NEU.TXT")));
        QTRY_COMPARE_WITH_TIMEOUT(files->findItems(QStringLiteral("NEU.TXT"), Qt::MatchExactly).size(), 0, 5000);
    }

    void failedSaveIsShownAndStaysOnConfig() {
        Open();
        QDir(dir_.path()).mkdir(QStringLiteral("paramet.txt.neu"));
        Tabs()->setCurrentIndex(0);
        MessageCatcher message;
        message.Arm();
        QTest::mouseClick(SaveButton(), Qt::LeftButton);
        QCOMPARE(message.icon, QMessageBox::Warning);
        QVERIFY(message.text.contains(QStringLiteral("paramet.txt")));
        QCOMPARE(Tabs()->currentIndex(), 0);
        QDir(dir_.path()).rmdir(QStringLiteral("paramet.txt.neu"));
    }

    void simulatedLayoutShowsEachLatch() {
        Open();
        SimulatedLayoutView view;
        lines_->SetLatchListener([&](const std::vector<bool>& outputs) {
            std::string s;
            for (bool b : outputs) s.push_back(b ? '1' : '0');
            latched_.push_back(s);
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

    // What is on screen after many small repaints equals a full repaint.
    void readoutRepaintsCleanly() {
        Open();
        // Far along a long row, where a glyph drifting off its cell would show.
        Write(dir_.filePath(QStringLiteral("breit.txt")), "bytes 32\nagleis 54 55 2 2 8 2 b\n");
        window_->Run([](Panel& p) { p.ChooseLayoutFile("breit.txt"); });
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(SectionButton(0), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        auto* readout = Readout();
        QCOMPARE(readout->text().toStdString(), State().readout);
        const QRect area(readout->mapTo(window_.get(), QPoint(0, 0)), readout->size());
        const QImage shown = window_->screen()->grabWindow(window_->winId()).toImage();
        if (shown.isNull()) QSKIP("this platform cannot grab what is on screen");
        const QImage fresh = window_->grab().toImage().copy(area);
        QCOMPARE(shown.copy(area).convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    }

    void picture() {
        Open();
        QTRY_COMPARE_WITH_TIMEOUT(LastLatch(1, 2), std::string("00"), 2000);
        QTest::mouseClick(SectionButton(0), Qt::LeftButton);  // section 1 on throttle 0
        const QImage page = PlanView()->grab().toImage();
        // Leg 1 of the turnout runs from (240, 120) to (336, 120) px: active, black.
        QCOMPARE(page.pixelColor(300, 120), QColor(0, 0, 0));
        // Leg 2 ends at (336, 168): inactive, light grey.
        QCOMPARE(page.pixelColor(330, 164), QColor(224, 224, 224));
        // The plain track from (192, 48) to (288, 48) is fed by that section: cyan.
        QCOMPARE(page.pixelColor(240, 48), QColor(0, 255, 255));
        page.save(QDir::temp().filePath(QStringLiteral("stellpult-gleisplan.png")));
    }
};

// A second copy, as a real second process, only says so and ends.
class SecondCopyTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartOnlyShowsTheMessage() {
        const QString program = QString::fromLocal8Bit(qgetenv("STELLPULT_PROGRAM"));
        if (program.isEmpty()) QSKIP("STELLPULT_PROGRAM not set");
        QTemporaryDir runtime, work;
        Write(work.filePath(QStringLiteral("anlage.txt")), kLayout);
        Write(work.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("STELLPULT_DELAY_US"), QStringLiteral("0"));

        QProcess first, second;
        env.insert(QStringLiteral("STELLPULT_COM1"),
                   QStringLiteral("sim:") + work.filePath(QStringLiteral("erste.log")));
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(work.path());
        first.start(program, {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(work.filePath(QStringLiteral("erste.log"))), 10000);

        env.insert(QStringLiteral("STELLPULT_COM1"),
                   QStringLiteral("sim:") + work.filePath(QStringLiteral("zweite.log")));
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(work.path());
        second.start(program, {});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains(" wurde bereits gestartet "), 10000);
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("zweite.log"))));  // no port opened
        second.kill();
        second.waitForFinished();

        // SIGTERM closes the first copy the orderly way, the load's coil pulse
        // ended: the last latched image has both coil bits clear.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QFile trace(work.filePath(QStringLiteral("erste.log")));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = trace.readAll().trimmed().split('\n');
        QCOMPARE(lines.first().split(' ').value(1).left(2), QByteArray("01"));
        QCOMPARE(lines.last().split(' ').value(1).left(2), QByteArray("00"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        MainWindowTest window;
        status |= QTest::qExec(&window, argc, argv);
    }
    SecondCopyTest second;
    status |= QTest::qExec(&second, argc, argv);
    return status;
}

#include "main_window_test.moc"
