// The window while the simulated chain is unplugged and plugged in again,
// wired as the program wires it (sends on the worker thread): the lamp turns
// red with "getrennt" and the reason, no message interrupts, the plan stays
// usable, and after the return the lamp is green and the window shows the
// all-clear that latched first.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bit_readout.h"
#include "gui_test_support.h"
#include "main_window.h"
#include "message_box.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "simulated_chain.h"
#include "widget_names.h"
#include "worker_sink.h"

using namespace stellpult;

class PortLossWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string trace_;
    std::unique_ptr<PortLineLibrary> lines_;
    std::unique_ptr<PanelSession> session_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WorkerSink> sink_;
    std::vector<std::string> latched_;  // on the worker thread; read once it is idle

    template <typename T>
    T* Find(const QString& name) {
        return testing::Find<T>(*window_, name);
    }
    QColor Lamp() {
        const QImage image = Find<QWidget>(widget_names::PortLamp())->grab().toImage();
        return image.pixelColor(image.rect().center());
    }
    QString LampTip() { return Find<QWidget>(widget_names::PortLamp())->toolTip(); }
    void Unplug() { testing::WriteFile(QString::fromStdString(SimulatedChain::UnplugMarker(trace_)), "\n"); }
    void PlugIn() { QFile::remove(QString::fromStdString(SimulatedChain::UnplugMarker(trace_))); }
    void Click(const QString& name) { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }
    void Settle() {
        sink_->WaitIdle();
        QCoreApplication::processEvents();  // the latch reports
    }

private slots:
    void init() {
        QVERIFY(testing::UseScratchSettings(dir_));
        trace_ = dir_.filePath(QStringLiteral("spur.log")).toStdString();
        testing::WriteFile(dir_.filePath(QStringLiteral("anlage.txt")), testing::kTestLayout);
        testing::WriteFile(dir_.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        lines_ = std::make_unique<PortLineLibrary>(
            LineSettings{.com1Device = "sim:" + trace_, .com2Device = {}, .delayUnitMicroseconds = 0});
        lines_->SetLatchListener(
            [this](const std::vector<bool>& outputs) { latched_.push_back(testing::LatchText(outputs)); });
        session_ = std::make_unique<PanelSession>(*lines_, dir_.path().toStdString());
        window_ = std::make_unique<MainWindow>(*session_);
        sink_ = std::make_unique<WorkerSink>(*lines_, session_->DeliverLatches());
        session_->UseSink(*sink_);
        session_->Start();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        session_->Run([](Panel& p) { p.EndPulses(); });
        Settle();
    }
    void cleanup() {
        PlugIn();
        window_.reset();
        sink_.reset();
        session_.reset();
        lines_.reset();
        latched_.clear();
    }

    void unpluggedAndBack() {
        // Running: the section on throttle 0, the throttle forward at speed.
        Click(widget_names::SectionButton(0));
        Click(widget_names::DirectionOption(0, 0));
        Find<QSlider>(widget_names::Slider(0))->setValue(10);
        Settle();
        QCOMPARE(Lamp(), QColor(0, 255, 0));
        const QString readout = Find<BitReadout>(widget_names::BitReadout())->text();

        Unplug();
        Click(widget_names::SectionButton(0));  // this send fails
        QTRY_COMPARE_WITH_TIMEOUT(Lamp(), QColor(255, 0, 0), 2000);
        QVERIFY2(LampTip().contains(QStringLiteral("getrennt")), qPrintable(LampTip()));
        QVERIFY2(LampTip().contains(QStringLiteral("Ein-/Ausgabefehler")), qPrintable(LampTip()));
        QVERIFY(!MessageBox::TakeLastAnswered());  // nothing to answer in the middle of operating
        QCOMPARE(Find<BitReadout>(widget_names::BitReadout())->text(), readout);  // what really latched

        // The plan stays usable; nothing reaches the chain.
        const std::size_t latches = latched_.size();
        Click(widget_names::TurnoutButton(0));
        Click(widget_names::SectionButton(0));
        QTest::qWait(600);
        Settle();
        QCOMPARE(latched_.size(), latches);

        PlugIn();
        QTRY_COMPARE_WITH_TIMEOUT(Lamp(), QColor(0, 255, 0), 3000);
        Settle();
        QCOMPARE(latched_.size(), latches + 1);
        QCOMPARE(latched_.back(), std::string(32, '0'));
        // The window shows the all-clear, as after "Alles aus".
        QVERIFY(Find<QRadioButton>(widget_names::DirectionOption(0, 1))->isChecked());
        QCOMPARE(Find<QSlider>(widget_names::Slider(0))->value(), 0);
        QCOMPARE(Find<QLabel>(widget_names::SpeedReadout(0))->text(), QStringLiteral("0 / 0"));
        QCOMPARE(session_->state().Section(0).feed, SectionFeed::Off);
        QCOMPARE(Find<BitReadout>(widget_names::BitReadout())->text(),
                 QStringLiteral("00000000 00000000 00000000 00000000 "));
        QVERIFY(LampTip().endsWith(QStringLiteral(": offen")));
    }

    // "Alles aus" and "Ende" while unplugged: no hang, no message.
    void allOffAndEndeWhileUnplugged() {
        Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(Lamp(), QColor(255, 0, 0), 2000);  // the device's absence, with no send
        Click(widget_names::AllOffButton());
        Click(widget_names::EndeButton());
        QVERIFY(!window_->isVisible());
        QVERIFY(!MessageBox::TakeLastAnswered());
    }
};

QTEST_MAIN(PortLossWindowTest)
#include "port_loss_window_test.moc"
