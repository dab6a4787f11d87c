// The devices behind "COM1:" and "COM2:": chosen in the port dialog, kept per
// user, overridden by the environment, and reaching the line library at run time.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "delay_unit_setting.h"
#include "gui_test_support.h"
#include "line_settings.h"
#include "main_window.h"
#include "panel_session.h"
#include "port_devices.h"
#include "port_devices_button.h"
#include "port_devices_dialog.h"
#include "port_line_library.h"
#include "serial_devices.h"
#include "user_settings.h"
#include "widget_names.h"

using namespace stellpult;
using stellpult::testing::WriteFile;

namespace {

// Selects the entry whose device is `device` in one of the dialog's lists.
void Pick(PortDevicesDialog& dialog, const QString& list, const QString& device) {
    // findChild looks the list up by object name, so `list` must be one of the names from
    // widget_names. A failed QVERIFY here returns only from this helper: the failure is recorded,
    // but the calling test runs on.
    auto* combo = dialog.findChild<QComboBox*>(list);
    QVERIFY(combo);
    // findData matches the item's stored device string, not its shown label. Passing an empty
    // QString picks the entry whose device is empty, which the tests use to clear a port's choice.
    const int index = combo->findData(device);
    QVERIFY2(index >= 0, qPrintable(device));
    combo->setCurrentIndex(index);
}

}  // namespace

// Each slot drives PortDevicesDialog, the stored settings or the main window, and checks what ends
// up stored, shown or in force. settings_ holds the scratch settings folder for the whole run.
class PortDevicesTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    // Redirects the user settings into settings_. aChoiceIsStoredAndReadBack later opens
    // stellpult/stellpult.conf inside that folder to see what was written.
    void initTestCase() { QVERIFY(testing::UseScratchSettings(settings_)); }
    // Empties the user settings before every slot, so each test starts with nothing stored. The
    // first checks of the delay-unit test rely on this.
    void init() { QSettings(QSettings::NativeFormat, QSettings::UserScope, "stellpult", "stellpult").clear(); }

    void aChoiceIsStoredAndReadBack() {
        {
            // Kept in its own scope so the dialog is gone before the stored value is read. The
            // empty argument means no environment override.
            PortDevicesDialog dialog({});
            Pick(dialog, widget_names::DeviceList(1), QStringLiteral("sim"));
            dialog.accept();
        }
        // COM2 stays empty because only the first list was touched.
        QCOMPARE(ReadStoredPortDevices(), (PortDevices{"sim", ""}));
        // On disk, in the user's settings, not in any folder of layouts.
        QFile stored(settings_.filePath(QStringLiteral("stellpult/stellpult.conf")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The choice lands in the user's settings file as the plain key COM1=sim.
        QVERIFY(stored.readAll().contains("COM1=sim"));

        // A fresh dialog takes its starting choice from storage. The list shows the label
        // "Simulierte Anlage" for the device "sim", and no override note appears because the
        // environment is empty.
        PortDevicesDialog again({});
        QCOMPARE(again.chosen(), (PortDevices{"sim", ""}));
        QCOMPARE(again.findChild<QComboBox*>(widget_names::DeviceList(1))->currentText(),
                 QStringLiteral("Simulierte Anlage"));
        QVERIFY(!again.findChild<QLabel*>(widget_names::DeviceOverride(1)));
    }

    // "Takt": stored per user beside the devices; STELLPULT_DELAY_US goes
    // first, and the dialog says so.
    void theDelayUnitIsStoredAndTheVariableGoesFirst() {
        // Nothing is stored after init, so there is no stored unit. With an empty variable as
        // well, the default unit applies.
        QCOMPARE(ReadStoredDelayUnit(), std::nullopt);
        QCOMPARE(EffectiveDelayUnit("", std::nullopt), kDefaultDelayUnitMicroseconds);
        {
            PortDevicesDialog dialog({});
            // The box starts at 1000 µs, which the data rows below treat as the default unit.
            QCOMPARE(dialog.findChild<QSpinBox*>(widget_names::DelayUnit())->value(), 1000);
            QVERIFY(!dialog.findChild<QLabel*>(widget_names::DelayOverride()));
            dialog.findChild<QSpinBox*>(widget_names::DelayUnit())->setValue(250);
            // effectiveDelayUnit follows the box at once, before the dialog is accepted.
            QCOMPARE(dialog.effectiveDelayUnit(), 250.0);
            dialog.accept();
        }
        QCOMPARE(ReadStoredDelayUnit(), 250.0);
        QCOMPARE(EffectiveDelayUnit("", ReadStoredDelayUnit()), 250.0);
        // A usable variable wins over the stored 250.
        QCOMPARE(EffectiveDelayUnit("40", ReadStoredDelayUnit()), 40.0);

        // The third argument is the variable's text. The box still shows the stored 250, while the
        // note and effectiveDelayUnit report the variable's 40.
        PortDevicesDialog dialog({}, nullptr, "40");
        QCOMPARE(dialog.findChild<QSpinBox*>(widget_names::DelayUnit())->value(), 250);
        auto* note = dialog.findChild<QLabel*>(widget_names::DelayOverride());
        QVERIFY(note);
        QVERIFY(note->text().contains(QStringLiteral("STELLPULT_DELAY_US")));
        QVERIFY(note->text().contains(QStringLiteral("40 \u00B5s")));
        QCOMPARE(dialog.effectiveDelayUnit(), 40.0);
        // Rejecting writes nothing, so the variable's 40 never reaches storage.
        dialog.reject();
        QCOMPARE(ReadStoredDelayUnit(), 250.0);
    }

    // A variable the program does not take is refused, in the dialog too:
    // the unit chosen here is in force.
    void aRefusedVariableLeavesTheChosenUnitInForce() {
        StoreDelayUnit(250);
        // "-5" is refused, so the stored 250 stays in force. "100000000" is refused too, and with
        // nothing stored the default applies.
        QCOMPARE(EffectiveDelayUnit("-5", ReadStoredDelayUnit()), 250.0);
        QCOMPARE(EffectiveDelayUnit("100000000", std::nullopt), kDefaultDelayUnitMicroseconds);
        PortDevicesDialog dialog({}, nullptr, "abc");
        auto* note = dialog.findChild<QLabel*>(widget_names::DelayOverride());
        QVERIFY(note);
        QVERIFY(note->text().contains(QStringLiteral("STELLPULT_DELAY_US=abc wird nicht verwendet")));
        QCOMPARE(dialog.effectiveDelayUnit(), 250.0);
        // While the variable is refused, the box alone decides the unit.
        dialog.findChild<QSpinBox*>(widget_names::DelayUnit())->setValue(300);
        QCOMPARE(dialog.effectiveDelayUnit(), 300.0);
    }

    // The box offers only units the program takes; one stored beyond them
    // by an earlier version counts as the longest.
    void theBoxKeepsToTheRange() {
        // 100000 is above the longest unit, so it reads back clamped to
        // kLongestDelayUnitMicroseconds, which is also the box's upper limit.
        StoreDelayUnit(100000);
        QCOMPARE(ReadStoredDelayUnit(), kLongestDelayUnitMicroseconds);
        PortDevicesDialog dialog({});
        auto* box = dialog.findChild<QSpinBox*>(widget_names::DelayUnit());
        QCOMPARE(box->maximum(), static_cast<int>(kLongestDelayUnitMicroseconds));
        QCOMPARE(box->value(), static_cast<int>(kLongestDelayUnitMicroseconds));
    }

    // "Takt" shows what a send and a coil take on the loaded layout, as the
    // unit changes, and warns of a send longer than 2 s.
    void theTimesFollowTheUnitAndWarnAboveTwoSeconds_data() {
        // Times are expected with a decimal comma and two decimals. coilOn is always send plus 0.5
        // s.
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("send");    // seconds, as shown
        QTest::addColumn<QString>("coilOn");  // the pulse's 0.5 s and one send
        QTest::addColumn<bool>("warns");
        QTest::newRow("64 bits, the default unit") << 64 << 1000 << QString() << "0,15"
                                                   << "0,65" << false;
        QTest::newRow("48 bits, the longest unit") << 48 << 4000 << QString() << "0,46"
                                                   << "0,96" << false;
        // Units 3759 and 3760 both show "2,00" once rounded to two decimals. Only the warning
        // tells the two rows apart, which pins the 2 s limit between them.
        QTest::newRow("256 bits, just under 2 s") << 256 << 3759 << QString() << "2,00"
                                                  << "2,50" << false;
        QTest::newRow("256 bits, just over 2 s") << 256 << 3760 << QString() << "2,00"
                                                 << "2,50" << true;
        QTest::newRow("256 bits, the longest unit") << 256 << 4000 << QString() << "2,13"
                                                    << "2,63" << true;
        // The box is set to 4000, yet the variable's 100 is in force, so the times shrink to match
        // it.
        QTest::newRow("the variable's unit is in force") << 256 << 4000 << "100"
                                                         << "0,05"
                                                         << "0,55" << false;
    }
    void theTimesFollowTheUnitAndWarnAboveTwoSeconds() {
        QFETCH(int, bits);
        QFETCH(int, unit);
        QFETCH(QString, variable);
        QFETCH(QString, send);
        QFETCH(QString, coilOn);
        QFETCH(bool, warns);
        // An empty variable row becomes "", meaning no override.
        PortDevicesDialog dialog({}, nullptr, variable.toStdString());
        // Sets the bit count in place of a loaded layout. The unit is changed afterwards, so the
        // label must update when the box changes.
        dialog.ShowTimesFor(bits);
        dialog.findChild<QSpinBox*>(widget_names::DelayUnit())->setValue(unit);
        const QString times = dialog.findChild<QLabel*>(widget_names::SendTime())->text();
        QVERIFY2(times.contains(QStringLiteral("%1 Bit").arg(bits)), qPrintable(times));
        QVERIFY2(times.contains(QStringLiteral("Senden %1 s").arg(send)), qPrintable(times));
        QVERIFY2(times.contains(QStringLiteral("bis zu %1 s an").arg(coilOn)), qPrintable(times));
        auto* warning = dialog.findChild<QLabel*>(widget_names::LongSendWarning());
        // isVisibleTo is used because the dialog is never shown; isVisible would be false in every
        // row.
        QCOMPARE(warning->isVisibleTo(&dialog), warns);
        if (warns) QVERIFY(warning->text().contains(QStringLiteral("2 s")));
    }

    // Remembered per device across restarts, shown in the dialog, and reset
    // there for the running panel too.
    void theChainLengthIsRememberedShownAndReset() {
        // `running` stands for the live panel. A second, fresh StoredChainLengths that reads 256
        // shows the length survives a restart.
        StoredChainLengths running;
        running.Remember("sim", 256);
        QCOMPARE(StoredChainLengths().Known("sim"), 256);  // a restart knows it
        // COM1 is set to "sim" so its length shows. The empty COM2 shows "unbekannt".
        StorePortDevices({"sim", ""});
        PortDevicesDialog dialog({});
        auto* first = dialog.findChild<QLabel*>(widget_names::ChainLength(1));
        auto* second = dialog.findChild<QLabel*>(widget_names::ChainLength(2));
        QVERIFY(first && second);
        QVERIFY2(first->text().contains(QStringLiteral("256 Bit")), qPrintable(first->text()));
        QVERIFY2(second->text().contains(QStringLiteral("unbekannt")), qPrintable(second->text()));
        // Resetting updates the label and also the running instance, whose Known then gives 0 for
        // an unknown length.
        dialog.findChild<QPushButton*>(widget_names::ForgetChainLength(1))->click();
        QVERIFY2(first->text().contains(QStringLiteral("unbekannt")), qPrintable(first->text()));
        QCOMPARE(running.Known("sim"), 0);
    }

    void cancellingStoresNothing() {
        StorePortDevices({"sim", ""});
        PortDevicesDialog dialog({});
        // Clears COM1 in the dialog only; the rejection keeps the stored "sim".
        Pick(dialog, widget_names::DeviceList(1), QString());
        dialog.reject();
        QCOMPARE(ReadStoredPortDevices(), (PortDevices{"sim", ""}));
    }

    // An adapter chosen earlier and unplugged now is still listed and kept.
    void aDeviceNotPluggedInStaysChosen() {
        // A by-id path that is not present on the test machine. It is kept as the choice and
        // listed, marked "nicht gefunden".
        const std::string gone = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        StorePortDevices({"", gone});
        PortDevicesDialog dialog({});
        QCOMPARE(dialog.chosen(), (PortDevices{"", gone}));
        QVERIFY(dialog.findChild<QComboBox*>(widget_names::DeviceList(2))
                    ->currentText()
                    .contains(QStringLiteral("nicht gefunden")));
    }

    void theEnvironmentGoesFirstAndTheDialogSaysSo() {
        StorePortDevices({"sim", "/dev/ttyUSB1"});
        // An empty environment entry overrides nothing, so COM2 keeps its stored device. Merging
        // happens port by port.
        const PortDevices environment{"/dev/ttyACM0", ""};
        QCOMPARE(EffectivePortDevices(environment, ReadStoredPortDevices()),
                 (PortDevices{"/dev/ttyACM0", "/dev/ttyUSB1"}));

        PortDevicesDialog dialog(environment);
        auto* note = dialog.findChild<QLabel*>(widget_names::DeviceOverride(1));
        QVERIFY(note);
        QVERIFY(note->text().contains(QStringLiteral("STELLPULT_COM1")));
        QVERIFY(note->text().contains(QStringLiteral("/dev/ttyACM0")));
        QVERIFY(!dialog.findChild<QLabel*>(widget_names::DeviceOverride(2)));
        // The stored choice can still be changed; the variable stays in force.
        Pick(dialog, widget_names::DeviceList(1), QString());
        // Accepting stores the cleared COM1, but effective() still takes COM1 from the
        // environment.
        dialog.accept();
        QCOMPARE(ReadStoredPortDevices(), (PortDevices{"", "/dev/ttyUSB1"}));
        QCOMPARE(dialog.effective(), (PortDevices{"/dev/ttyACM0", "/dev/ttyUSB1"}));
    }

    void aStableNameIsTheLinkThatPointsToThePort() {
        QTemporaryDir dev;
        // Builds a fake dev tree. The relative links reach from serial/by-id back up to the device
        // files.
        QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
        WriteFile(dev.filePath(QStringLiteral("ttyUSB0")), "");
        WriteFile(dev.filePath(QStringLiteral("ttyUSB1")), "");
        const QString byId = dev.filePath(QStringLiteral("serial/by-id"));
        // A second link to a different port makes StableNameFor pick the link that points at the
        // given device, not just any link.
        QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"), byId + QStringLiteral("/usb-Prolific_PL2303-if00-port0")));
        QVERIFY(QFile::link(QStringLiteral("../../ttyUSB1"),
                            byId + QStringLiteral("/usb-FTDI_FT232R_A50285BI-if00-port0")));
        QCOMPARE(StableNameFor(dev.filePath(QStringLiteral("ttyUSB1")), byId),
                 byId + QStringLiteral("/usb-FTDI_FT232R_A50285BI-if00-port0"));
        WriteFile(dev.filePath(QStringLiteral("ttyS0")), "");  // no link: its own name
        // A device with no link keeps its own path, and so does any device when the by-id folder
        // does not exist.
        QCOMPARE(StableNameFor(dev.filePath(QStringLiteral("ttyS0")), byId), dev.filePath(QStringLiteral("ttyS0")));
        QCOMPARE(StableNameFor(QStringLiteral("/dev/ttyUSB9"), dev.filePath(QStringLiteral("none"))),
                 QStringLiteral("/dev/ttyUSB9"));
    }

    // Through the real window: the button beside the list, the dialog, and the
    // chosen entry opened again on its new device.
    void aNewDeviceReachesTheOpenEntry() {
        QTemporaryDir work;
        WriteFile(work.filePath(QStringLiteral("anlage.txt")), "bytes 1\nagleis 1 2 2 2 8 2 b\n");
        WriteFile(work.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        // COM1 points at a file that does not exist, so the line cannot open at start. The lamp
        // tooltip names it and no backend exists.
        StorePortDevices({work.filePath(QStringLiteral("kein-geraet")).toStdString(), ""});
        const PortDevices stored = ReadStoredPortDevices();
        PortLineLibrary lines(LineSettings{.com1Device = stored[0], .delayUnitMicroseconds = 0});
        PanelSession session(lines, work.path().toStdString());
        MainWindow window(session);
        // Hands each accepted choice to the running line library. This is how the new device
        // reaches the open entry.
        ConnectPortDevicesDialog(window, {}, [&lines](const PortDevices& d) { lines.SetPortDevices(d[0], d[1]); });
        session.Start();
        window.show();
        auto* lamp = window.findChild<QWidget*>(widget_names::PortLamp());
        QVERIFY(lamp->toolTip().contains(QStringLiteral("kein-geraet")));
        QVERIFY(!lines.backend());

        // The button's click does not return until the modal dialog closes, so the timer fires
        // inside the dialog's event loop to pick "sim" and accept. A failing QVERIFY there returns
        // only from the lambda.
        QTimer::singleShot(50, [] {
            auto* dialog = qobject_cast<PortDevicesDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            Pick(*dialog, widget_names::DeviceList(1), QStringLiteral("sim"));
            dialog->accept();
        });
        window.findChild<QToolButton*>(widget_names::PortDevicesButton())->click();
        // After the click returns, the library runs simulated and the lamp reports COM1 open on
        // "sim".
        QVERIFY(lines.simulated());
        QCOMPARE(lamp->toolTip(), QStringLiteral("COM1: \u2192 sim: offen"));
        QCOMPARE(ReadStoredPortDevices(), (PortDevices{"sim", ""}));
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(PortDevicesTest)
#include "port_devices_test.moc"
