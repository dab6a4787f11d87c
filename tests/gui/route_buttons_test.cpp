// Route buttons in the real main window: placed with their key and name,
// set by a click and by their key, showing "läuft" and then "gestellt".
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui_test_support.h"
#include "test_support.h"
#include "main_window.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "widget_names.h"

using namespace stellpult;
using stellpult::testing::WriteFile;

namespace {

// Turnout 1 on bits 1 (leg 2) and 2 (leg 1), section 1 on 3 and 4; the
// route throws the turnout to leg 2 and feeds the section from throttle 1.
constexpr const char* kLayout =
    "bytes 1\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "agleis 3 4 2 2 8 2 b\n"
    "fahrstrasse g 2 8 w1=2 a1=1 'Einfahrt\n"
    "fahrstrasse h 8 8 w2=1 'kaputt\n";  // no turnout 2: no button

}  // namespace

class RouteButtonsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<PortLineLibrary> lines_;
    std::unique_ptr<PanelSession> session_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> latched_;

    QPushButton* RouteButton(int i) { return window_->findChild<QPushButton*>(widget_names::RouteButton(i)); }
    std::string LastLatch() { return latched_.empty() ? std::string() : latched_.back().substr(0, 4); }

    void Open() {
        WriteFile(dir_.filePath(QStringLiteral("anlage.txt")), kLayout);
        WriteFile(dir_.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        lines_ = std::make_unique<PortLineLibrary>(
            LineSettings{.com1Device = "sim", .com2Device = "/nonexistent/stellpult-port", .delayUnitMicroseconds = 0});
        lines_->SetLatchListener(
            [this](const std::vector<bool>& outputs) { latched_.push_back(testing::BitText(outputs)); });
        session_ = std::make_unique<PanelSession>(*lines_, dir_.path().toStdString());
        window_ = std::make_unique<MainWindow>(*session_);
        session_->Start();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTRY_COMPARE_WITH_TIMEOUT(LastLatch(), std::string("0000"), 2000);  // the load's pulses are over
    }

private slots:
    void initTestCase() { QVERIFY(testing::UseScratchSettings(dir_)); }
    void cleanup() {
        window_.reset();
        session_.reset();
        lines_.reset();
        latched_.clear();
    }

    void aClickSetsTheRouteAndTheButtonSaysHowItStands() {
        Open();
        QPushButton* button = RouteButton(0);
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("g"));
        QCOMPARE(button->toolTip(), QStringLiteral("Einfahrt"));
        QVERIFY(!RouteButton(1) || !RouteButton(1)->isVisible());

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(LastLatch(), std::string("1001"));
        QCOMPARE(button->text(), QStringLiteral("g l\u00E4uft"));
        QTRY_COMPARE_WITH_TIMEOUT(LastLatch(), std::string("0001"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("g gestellt"), 2000);

        // Whoever changes a part: the section's own button.
        QTest::mouseClick(window_->findChild<QPushButton*>(widget_names::SectionButton(0)), Qt::LeftButton);
        QCOMPARE(button->text(), QStringLiteral("g"));
    }

    void itsKeySetsIt() {
        Open();
        QTest::keyClick(RouteButton(0), Qt::Key_G);
        QCOMPARE(LastLatch(), std::string("1001"));
    }
};

QTEST_MAIN(RouteButtonsTest)
#include "route_buttons_test.moc"
