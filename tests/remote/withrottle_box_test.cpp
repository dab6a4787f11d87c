// The throttle apps' face in the window: the question when a phone wants to
// drive, and the box on the "Config" page that switches the server and
// removes an allowed phone.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "drive_request.h"
#include "message_box.h"
#include "panel_session.h"
#include "test_support.h"
#include "withrottle_box.h"
#include "withrottle_control.h"

using namespace stellpult;

class WiThrottleBoxTest : public QObject {
    Q_OBJECT
private slots:
    void questionRefusesUnlessAllowed() {
        // Enter answers with the default: nothing is allowed by accident.
        MessageBox::SetNextAnswer();
        QVERIFY(!AskToLetDrive(nullptr, QStringLiteral("Pixel")));
        const auto said = MessageBox::TakeLastAnswered();
        QVERIFY(said.has_value());
        QCOMPARE(said->text, QStringLiteral("Telefon \u201EPixel\u201C m\u00F6chte fahren"));
        MessageBox::SetNextAnswer(QString::fromUtf8(kAllowButtonName));
        QVERIFY(AskToLetDrive(nullptr, QStringLiteral("Pixel")));
    }

    void boxSwitchesTheServerAndRemovesPhones() {
        testing::RecordingLines lines;
        testing::ScratchDirectory directory;
        directory.Write("anlage.txt", "bytes 4\nfreg 17 20 1\n");
        directory.Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
        PanelSession session(lines, directory.path());
        session.Start();
        WiThrottleControl control(session, false);
        control.SetListenAddress(QHostAddress(QHostAddress::LocalHost));
        WiThrottleBox box(control);
        auto* on = box.findChild<QCheckBox*>(QStringLiteral("TelefonAppsAn"));
        auto* status = box.findChild<QLabel*>(QStringLiteral("TelefonAppsStatus"));
        auto* phones = box.findChild<QComboBox*>(QStringLiteral("TelefonAppsZugelassen"));
        auto* remove = box.findChild<QPushButton*>(QStringLiteral("TelefonAppsEntfernen"));
        QVERIFY(on && status && phones && remove);
        QVERIFY(!on->isChecked());
        QCOMPARE(status->text(), QStringLiteral("Aus"));

        on->click();
        QVERIFY(control.on());
        QVERIFY(status->text().contains(QString::number(control.server().port())));

        control.devices().Allow(QStringLiteral("pixel-7"), QStringLiteral("Pixel"));
        control.devices().Allow(QStringLiteral("tab-1"), QStringLiteral("Tablet"));
        QCOMPARE(phones->count(), 2);
        phones->setCurrentIndex(phones->findData(QStringLiteral("tab-1")));
        remove->click();
        QVERIFY(!control.devices().IsAllowed(QStringLiteral("tab-1")));
        QVERIFY(control.devices().IsAllowed(QStringLiteral("pixel-7")));
        QCOMPARE(phones->currentText(), QStringLiteral("Pixel (pixel-7)"));

        // Off: the port closes, and the list can still be cleared.
        on->click();
        QVERIFY(!control.on());
        QVERIFY(remove->isEnabled());
        remove->click();
        QVERIFY(control.devices().remembered().empty());
        QVERIFY(!remove->isEnabled());
    }
};

QTEST_MAIN(WiThrottleBoxTest)
#include "withrottle_box_test.moc"
