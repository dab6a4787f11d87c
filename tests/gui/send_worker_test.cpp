// The window as the program wires it: sends on the worker thread. Held
// keys, stops, "Ende" and a plan far larger than the screen; what reached
// the layout is read from the simulated register chain.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <mutex>

#include "widget_names.h"
#include "wired_window.h"

using namespace stellpult;

namespace {

using Clock = std::chrono::steady_clock;

struct Latch {
    Clock::time_point at;
    std::string bits;  // output 1 first
};

}  // namespace

class SendWorkerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<testing::WiredWindow> wired_;
    std::mutex mutex_;
    std::vector<Latch> latches_;  // written on the worker thread

    std::vector<Latch> Latches() {
        const std::lock_guard lock(mutex_);
        return latches_;
    }

    void Open(const std::string& layout, double delayMicroseconds) {
        wired_ = std::make_unique<testing::WiredWindow>(
            dir_.path(), layout, LineSettings{.com1Device = "sim", .delayUnitMicroseconds = delayMicroseconds},
            [this](const std::vector<bool>& outputs) {
                Latch latch{Clock::now(), {}};
                for (bool b : outputs) latch.bits.push_back(b ? '1' : '0');
                const std::lock_guard lock(mutex_);
                latches_.push_back(latch);
            });
        QVERIFY(wired_->Start());
        wired_->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&wired_->window()));
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        latches_.clear();
    }
    void cleanup() { wired_.reset(); }

    // A burst of slider repeats while a send runs, then "-": the repeats
    // collapse into the send behind the running one, and the stop supersedes
    // that and the running send, so nothing of the burst follows the stop.
    void heldSliderKeyEndsWithTheStop() {
        Open("bytes 32\nfreg 1 20 1\n", 1000);  // 256 bits at the default unit: about 0.5 s a send
        wired_->Settle();
        auto* slider = wired_->Find<QSlider>(widget_names::Slider(0));
        QTest::keyClick(slider, Qt::Key_V);
        wired_->Settle();
        const std::size_t before = Latches().size();

        for (int i = 0; i < 20; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(slider, &press);
        }
        QCOMPARE(slider->value(), 20);  // the window kept up with every repeat
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(slider, &release);
        QTest::keyClick(slider, Qt::Key_Minus);
        wired_->Settle();

        const std::vector<Latch> latches = Latches();
        QVERIFY(latches.size() > before);
        QCOMPARE(latches.back().bits, std::string(256, '0'));
        // At most the first repeat's send, if it latched before the stop came.
        QVERIFY2(latches.size() - before <= 2, std::to_string(latches.size() - before).c_str());
        QCOMPARE(slider->value(), 0);
        std::string clear;
        for (int group = 0; group < 32; ++group) clear += "00000000 ";
        QCOMPARE(wired_->session().panel().state().readout, clear);  // the image last latched
    }

    // A held section key: its repeats are dropped while a send waits, so the
    // section does not go on cycling for seconds after the key is let go.
    void heldCommandKeyDoesNotPileUp() {
        Open("bytes 32\nagleis 3 4 2 2 8 2 b\n", 1000);
        wired_->Settle();
        const std::size_t before = Latches().size();
        auto* allOff = wired_->Find<QPushButton>(widget_names::AllOffButton());
        for (int i = 0; i < 20; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), i > 0);
            QApplication::sendEvent(allOff, &press);
        }
        wired_->Settle();
        const std::size_t sends = Latches().size() - before;
        QVERIFY2(sends >= 1 && sends <= 3, std::to_string(sends).c_str());
    }

    // "Ende" during a queue of sends: the window goes at once, without
    // waiting for the all-clear's send (half a second here); the port closes
    // after that latch.
    void endeClosesAfterTheAllClearLatch() {
        Open("bytes 32\nagleis 3 4 2 2 8 2 b\n", 1000);
        wired_->Settle();
        QTest::mouseClick(wired_->Find<QPushButton>(widget_names::SectionButton(0)), Qt::LeftButton);
        QTest::mouseClick(wired_->Find<QPushButton>(widget_names::SectionButton(0)), Qt::LeftButton);
        QTest::keyClick(wired_->Find<QPushButton>(widget_names::AllOffButton()), Qt::Key_Escape);
        QVERIFY(!wired_->window().isVisible());
        QVERIFY(!wired_->sink().Idle());  // the send still runs: the window did not wait for it
        wired_->Settle();
        QVERIFY(!wired_->lines().simulated());  // closed
        const std::vector<Latch> latches = Latches();
        QVERIFY(!latches.empty());
        QCOMPARE(latches.back().bits, std::string(256, '0'));
    }

    // A plan of 32767 twips to the grid step on a 255 x 255 grid: the window
    // fits the screen, the plan scrolls, and the load's coil pulse ends on
    // time while the window is first shown.
    void hugePlanFitsTheScreenAndItsPulseIsShort() {
        Open("ma\xC3\x9Fstab 32767\nbreit 255\nhoch 255\nbytes 1\nweiche 1 2 250 250 252 250 252 252 a\n", 0);
        QCOMPARE(int{wired_->session().panel().state().layout.scale}, 32767);
        const QSize room = wired_->window().screen()->availableGeometry().size();
        QVERIFY(wired_->window().frameGeometry().width() <= room.width());
        QVERIFY(wired_->window().frameGeometry().height() <= room.height());
        auto* area = wired_->Find<QScrollArea>(widget_names::PlanArea());
        QVERIFY(area->horizontalScrollBar()->maximum() > 0);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);

        // Leg 1 (bit 2) is pulsed by the load, then cleared by the timer.
        const auto coilOff = [this] {
            const std::vector<Latch> l = Latches();
            return l.size() >= 2 && l.back().bits.substr(0, 2) == "00";
        };
        QTRY_VERIFY_WITH_TIMEOUT(coilOff(), 20000);
        const std::vector<Latch> latches = Latches();
        QCOMPARE(latches.front().bits.substr(0, 2), std::string("01"));
        const auto on = std::chrono::duration_cast<std::chrono::milliseconds>(latches.back().at - latches.front().at);
        // Half a second when all is well; a window that paints the whole plan
        // held it for 15 s. The bound leaves room for a busy test machine: the
        // 1 s guarantee itself is measured by bench/held_key_stop.
        QVERIFY2(on.count() < 5000, (std::to_string(on.count()) + " ms").c_str());

        // The far turnout is reachable by scrolling to it.
        auto* button = wired_->Find<QPushButton>(widget_names::TurnoutButton(0));
        area->ensureWidgetVisible(button);
        QVERIFY(button->visibleRegion().boundingRect().size() == button->size());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SendWorkerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "send_worker_test.moc"
