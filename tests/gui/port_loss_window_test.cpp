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
#include "message_box.h"
#include "simulated_chain.h"
#include "widget_names.h"
#include "wired_window.h"

using namespace stellpult;

class PortLossWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string trace_;
    std::unique_ptr<testing::WiredWindow> wired_;
    std::vector<std::string> latched_;  // on the worker thread; read once it is idle

    QColor Lamp() {
        const QImage image = wired_->Find<QWidget>(widget_names::PortLamp())->grab().toImage();
        return image.pixelColor(image.rect().center());
    }
    QString LampTip() { return wired_->Find<QWidget>(widget_names::PortLamp())->toolTip(); }
    void Unplug() { testing::WriteFile(QString::fromStdString(SimulatedChain::UnplugMarker(trace_)), "\n"); }
    void PlugIn() { QFile::remove(QString::fromStdString(SimulatedChain::UnplugMarker(trace_))); }
    void Click(const QString& name) { QTest::mouseClick(wired_->Find<QWidget>(name), Qt::LeftButton); }

private slots:
    void init() {
        QVERIFY(testing::UseScratchSettings(dir_));
        trace_ = dir_.filePath(QStringLiteral("spur.log")).toStdString();
        wired_ = std::make_unique<testing::WiredWindow>(
            dir_.path(), testing::kTestLayout,
            LineSettings{.com1Device = "sim:" + trace_, .com2Device = {}, .delayUnitMicroseconds = 0},
            [this](const std::vector<bool>& outputs) { latched_.push_back(testing::BitText(outputs)); });
        QVERIFY(wired_->Start());
        wired_->session().Run([](Panel& p) { p.EndPulses(); });
        wired_->Settle();
    }
    void cleanup() {
        PlugIn();
        wired_.reset();
        latched_.clear();
    }

    void unpluggedAndBack() {
        // Running: the section on throttle 0, the throttle forward at speed.
        Click(widget_names::SectionButton(0));
        Click(widget_names::DirectionOption(0, 0));
        wired_->Find<QSlider>(widget_names::Slider(0))->setValue(10);
        wired_->Settle();
        QCOMPARE(Lamp(), QColor(0, 255, 0));
        const QString readout = wired_->Find<BitReadout>(widget_names::BitReadout())->text();

        Unplug();
        Click(widget_names::SectionButton(0));  // this send fails
        QTRY_COMPARE_WITH_TIMEOUT(Lamp(), QColor(255, 0, 0), 2000);
        QVERIFY2(LampTip().contains(QStringLiteral("getrennt")), qPrintable(LampTip()));
        QVERIFY2(LampTip().contains(QStringLiteral("Ein-/Ausgabefehler")), qPrintable(LampTip()));
        QVERIFY(!MessageBox::TakeLastAnswered());  // nothing to answer in the middle of operating
        QCOMPARE(wired_->Find<BitReadout>(widget_names::BitReadout())->text(), readout);  // what really latched

        // The plan stays usable; nothing reaches the chain.
        const std::size_t latches = latched_.size();
        Click(widget_names::TurnoutButton(0));
        Click(widget_names::SectionButton(0));
        QTest::qWait(600);
        wired_->Settle();
        QCOMPARE(latched_.size(), latches);

        PlugIn();
        QTRY_COMPARE_WITH_TIMEOUT(Lamp(), QColor(0, 255, 0), 3000);
        wired_->Settle();
        QCOMPARE(latched_.size(), latches + 1);
        QCOMPARE(latched_.back(), std::string(32, '0'));
        // The window shows the all-clear, as after "Alles aus".
        QVERIFY(wired_->Find<QRadioButton>(widget_names::DirectionOption(0, 1))->isChecked());
        QCOMPARE(wired_->Find<QSlider>(widget_names::Slider(0))->value(), 0);
        QCOMPARE(wired_->Find<QLabel>(widget_names::SpeedReadout(0))->text(), QStringLiteral("0 / 0"));
        QCOMPARE(wired_->session().state().Section(0).feed, SectionFeed::Off);
        QCOMPARE(wired_->Find<BitReadout>(widget_names::BitReadout())->text(),
                 QStringLiteral("00000000 00000000 00000000 00000000 "));
        QVERIFY(LampTip().endsWith(QStringLiteral(": offen")));
    }

    // "Alles aus" and "Ende" while unplugged: no hang, no message.
    void allOffAndEndeWhileUnplugged() {
        Unplug();
        QTRY_COMPARE_WITH_TIMEOUT(Lamp(), QColor(255, 0, 0), 2000);  // the device's absence, with no send
        Click(widget_names::AllOffButton());
        Click(widget_names::EndeButton());
        QVERIFY(!wired_->window().isVisible());
        QVERIFY(!MessageBox::TakeLastAnswered());
    }
};

QTEST_MAIN(PortLossWindowTest)
#include "port_loss_window_test.moc"
