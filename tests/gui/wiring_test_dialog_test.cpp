// "Verdrahtung prüfen" as a user drives it, with the program's wiring: the
// session, the send worker and the simulated register chain, whose latches
// are what reached the layout.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <mutex>

#include "widget_names.h"
#include "wired_window.h"
#include "wiring_test_dialog.h"
#include "wiring_tools.h"

using namespace stellpult;

namespace {

std::string Alone(int bit) {
    std::string bits(32, '0');
    bits[static_cast<std::size_t>(bit - 1)] = '1';
    return bits;
}

}  // namespace

class WiringTestDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<testing::WiredWindow> wired_;
    std::mutex mutex_;
    std::vector<std::string> latches_;  // written on the worker thread

    std::vector<std::string> Latches() {
        const std::lock_guard lock(mutex_);
        return latches_;
    }
    std::string LastLatch() {
        const std::lock_guard lock(mutex_);
        return latches_.empty() ? std::string() : latches_.back();
    }
    // Waits for the pulse timer and the worker: a pulse ends within 5 ticks.
    void WaitPulse() {
        QTest::qWait(700);
        wired_->Settle();
    }

    void Open() {
        wired_ = std::make_unique<testing::WiredWindow>(
            dir_.path(), testing::kSmallLayout, LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 10},
            [this](const std::vector<bool>& outputs) {
                // A send broken off leaves bits shifted beyond the chain's
                // 32 stages in the simulation; a real chain has dropped them.
                std::string bits;
                for (std::size_t k = 0; k < std::min<std::size_t>(outputs.size(), 32); ++k)
                    bits.push_back(outputs[k] ? '1' : '0');
                const std::lock_guard lock(mutex_);
                latches_.push_back(bits);
            });
        ConnectWiringTools(wired_->window(), [] { return 250.0; });
        QVERIFY(wired_->Start());
        WaitPulse();  // the load's pulses
    }

    // Clicks "Verdrahtung prüfen" and runs `drive` on the open dialog; the
    // click returns once the dialog is closed.
    void WithDialog(const std::function<void(WiringTestDialog&)>& drive) {
        bool driven = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<WiringTestDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            driven = true;
            drive(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        wired_->Find<QPushButton>(widget_names::WiringTestButton())->click();
        QVERIFY2(driven, "the button opened no wiring test");
    }

    // Section 1 on throttle 0 (bit 3), the train at step 20 (bits 18 to 24).
    void RunATrain() {
        wired_->session().Run([](Panel& p) {
            p.CycleSection(0);
            p.ChooseDirection(0, Direction::Forward);
            p.SetStep(0, 20);
        });
        wired_->Settle();
        QCOMPARE(LastLatch().substr(0, 8), std::string("00100000"));
        QVERIFY(LastLatch().substr(17) != std::string(15, '0'));
    }

    static QString Label(const WiringTestDialog& dialog, const QString& name) {
        return testing::Find<QLabel>(dialog, name)->text();
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        latches_.clear();
    }
    void cleanup() { wired_.reset(); }

    // The walk of a user: each driven bit alone, coils pulsed, feeds and
    // throttle bits held, free bits skipped; leaving latches the panel's own
    // image (section 1 fed from throttle 0) in one send.
    void stepsThroughTheChainOneBitAtATime() {
        Open();
        wired_->session().Run([](Panel& p) { p.CycleSection(0); });
        wired_->Settle();
        const std::string panelImage = LastLatch();
        QCOMPARE(panelImage, Alone(3));
        std::size_t before = 0;
        std::size_t atLeave = 0;

        WithDialog([&](WiringTestDialog& dialog) {
            before = Latches().size();
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(1));
            QVERIFY(Label(dialog, widget_names::WiringBitLabel()).startsWith(QStringLiteral("Bit 1 von 32")));
            QCOMPARE(Label(dialog, widget_names::WiringRoleLabel()), QStringLiteral("Weiche 1: Spule Zweig 2"));
            QVERIFY(Label(dialog, widget_names::WiringSendTimeLabel()).contains(QStringLiteral("21.0 ms")));
            WaitPulse();
            QCOMPARE(LastLatch(), std::string(32, '0'));  // a coil is never held

            WaitPulse();                              // it rests as long as its pulse
            QTest::keyClick(&dialog, Qt::Key_Space);  // pulses it again
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(1));
            WaitPulse();
            QCOMPARE(LastLatch(), std::string(32, '0'));

            QTest::keyClick(&dialog, Qt::Key_Right);
            QTest::keyClick(&dialog, Qt::Key_Right);
            WaitPulse();
            QCOMPARE(LastLatch(), Alone(3));  // a feed stays latched, alone
            QCOMPARE(Label(dialog, widget_names::WiringRoleLabel()), QStringLiteral("Abschnitt 1: an Fahrregler 0"));
            QTest::keyClick(&dialog, Qt::Key_Right);
            QTest::keyClick(&dialog, Qt::Key_Right);  // over the free bits 5 to 16
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(17));
            QTest::keyClick(&dialog, Qt::Key_End);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(24));
            QTest::keyClick(&dialog, Qt::Key_Left);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(23));

            testing::Find<QCheckBox>(dialog, widget_names::WiringFreeBits())->setChecked(true);
            QTest::keyClick(&dialog, Qt::Key_Right);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(24));
            QTest::keyClick(&dialog, Qt::Key_Right);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(25));
            QCOMPARE(Label(dialog, widget_names::WiringRoleLabel()), QStringLiteral("frei"));
            QTest::keyClick(&dialog, Qt::Key_Home);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(1));

            atLeave = Latches().size();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        });
        wired_->Settle();
        const std::vector<std::string> latches = Latches();
        QCOMPARE(latches.size(), atLeave + 1);  // one send, mid-pulse included
        QCOMPARE(latches.back(), panelImage);
        for (std::size_t i = before; i + 1 < latches.size(); ++i) {
            QVERIFY2(std::count(latches[i].begin(), latches[i].end(), '1') <= 1, latches[i].c_str());
        }
    }

    // "Alles aus" from elsewhere (a phone) during the test clears the test's
    // bit, and the panel's feed stays off after the test.
    void aStopDuringTheTestWins() {
        Open();
        wired_->session().Run([](Panel& p) { p.CycleSection(0); });
        wired_->Settle();
        WithDialog([&](WiringTestDialog& dialog) {
            QTest::keyClick(&dialog, Qt::Key_Right);
            QTest::keyClick(&dialog, Qt::Key_Right);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(3));
            QVERIFY(!wired_->session().RunRemote([](Panel& p) { p.ThrowTurnout(0); }));  // the test is under way
            QVERIFY(wired_->session().RunRemote([](Panel& p) { p.AllOff(); }, PhoneAction::Stop));
            wired_->Settle();
            QCOMPARE(LastLatch(), std::string(32, '0'));
            dialog.reject();
        });
        wired_->Settle();
        QCOMPARE(LastLatch(), std::string(32, '0'));
    }

    // A quit during the test (as a quit signal does it) ends with the
    // all-clear: the feed and speed from before the test never come back.
    void closingThePanelEndsTheTest() {
        Open();
        RunATrain();
        std::size_t before = 0;
        WithDialog([&](WiringTestDialog& dialog) {
            before = Latches().size();
            QTest::keyClick(&dialog, Qt::Key_End);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(24));
            wired_->window().Quit();
        });
        wired_->Settle();
        const std::vector<std::string> latches = Latches();
        QCOMPARE(latches.back(), std::string(32, '0'));
        for (std::size_t i = before; i < latches.size(); ++i) {
            QVERIFY2(std::count(latches[i].begin(), latches[i].end(), '1') <= 1, latches[i].c_str());
        }
    }

    // Leaving the test brings the feed back but not the speed, and the
    // slider says so; the turnout whose coil the test pulsed shows that leg.
    void leavingTheTestLeavesTheTrainStanding() {
        Open();
        RunATrain();
        WithDialog([&](WiringTestDialog& dialog) {
            QTest::keyClick(&dialog, Qt::Key_Home);  // bit 1: turnout 1's leg-2 coil
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(1));
            WaitPulse();
            dialog.reject();
        });
        wired_->Settle();
        QCOMPARE(LastLatch(), Alone(3));
        QCOMPARE(wired_->Find<QSlider>(widget_names::Slider(0))->value(), 0);
        QCOMPARE(wired_->session().state().Turnout(0).leg, TurnoutLeg::Leg2);
    }

    // Space held down: its repeats pulse nothing; a new press after the
    // coil's rest pulses once more.
    void aHeldSpacePulsesOnce() {
        Open();
        WithDialog([&](WiringTestDialog& dialog) {
            QTest::keyClick(&dialog, Qt::Key_Home);
            wired_->Settle();
            const std::size_t first = Latches().size();
            QCOMPARE(LastLatch(), Alone(1));
            for (int repeat = 0; repeat < 30; ++repeat) {
                QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
                QApplication::sendEvent(&dialog, &held);
                QTest::qWait(50);
            }
            wired_->Settle();
            std::vector<std::string> latches = Latches();
            QCOMPARE(std::count(latches.begin() + static_cast<std::ptrdiff_t>(first), latches.end(), Alone(1)), 0);
            QTest::keyClick(&dialog, Qt::Key_Space);
            wired_->Settle();
            QCOMPARE(LastLatch(), Alone(1));
        });
    }

    // The sheet of the loaded layout, as "Verdrahtungsblatt…" writes it.
    void writesTheWiringSheetOfTheLoadedLayout() {
        Open();
        const QString path = dir_.filePath(QStringLiteral("blatt.pdf"));
        QCOMPARE(WriteLoadedWiringSheet(wired_->session(), path), QString());
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(!WriteLoadedWiringSheet(wired_->session(), dir_.filePath(QStringLiteral("kein/ordner/blatt.pdf")))
                     .isEmpty());
    }
};

QTEST_MAIN(WiringTestDialogTest)
#include "wiring_test_dialog_test.moc"
