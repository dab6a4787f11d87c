// The simulated layout's window: fully on the screen, clear of the panel when
// there is room, every lamp reachable. Run under Xvfb at 1024 x 768 and on the
// offscreen platform's smaller screen.
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "simulated_layout_view.h"
#include "window_placement.h"

using namespace stellpult;

class SimulatedLayoutViewTest : public QObject {
    Q_OBJECT
private slots:
    void staysOnTheScreenBesideOrBelowThePanel_data() {
        QTest::addColumn<QSize>("panelSize");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("roomBeside");
        QTest::newRow("design panel, 32 bytes") << QSize(774, 523) << 256 << false;
        QTest::newRow("design panel, 8 bytes") << QSize(774, 523) << 64 << false;
        QTest::newRow("small panel, 32 bytes") << QSize(300, 300) << 256 << true;
        QTest::newRow("small panel, nothing latched") << QSize(300, 300) << 0 << true;
        QTest::newRow("panel filling the screen") << QSize(-1, -1) << 256 << false;
    }
    void staysOnTheScreenBesideOrBelowThePanel() {
        QFETCH(QSize, panelSize);
        QFETCH(int, bits);
        QFETCH(bool, roomBeside);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (!panelSize.isValid()) panelSize = screen.size() - QSize(20, 20);
        QWidget panel;
        panel.setFixedSize(panelSize);
        panel.move(screen.topLeft());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        SimulatedLayoutView view;
        view.ShowOutputs(std::vector<bool>(static_cast<std::size_t>(bits), true));
        view.PlaceBeside(panel);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QRect placed = view.frameGeometry();
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        if (panelSize.height() < screen.height() - 200 || roomBeside)
            QVERIFY(!placed.intersects(panel.frameGeometry()));
        if (roomBeside) {
            QVERIFY(placed.left() > panel.frameGeometry().right());
            QCOMPARE(placed.top(), panel.frameGeometry().top());
        }
        // Every lamp is in view, or the scroll bar reaches it.
        auto* scroll = view.findChild<QScrollArea*>();
        const QRect last = view.LampRect(std::max(bits, 1));
        QVERIFY(view.rect().contains(last) || scroll->verticalScrollBar()->isVisible());
        QVERIFY(view.rect().contains(view.LampRect(8)));  // a register's row is never cut
    }

    // The geometry alone, on screens no test machine has: a frame with a title
    // bar, a screen that does not start at 0, 0.
    void placementOnAnyScreen_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("expected");  // the frame's place and size
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("buttonsInCorner");  // the command buttons in the screen's bottom right corner
        const QRect small(0, 0, 1024, 768);
        QTest::newRow("room on the right, two columns")
            << small << QRect(0, 0, 300, 300) << QRect(308, 0, 604, 622) << 2 << false << false;
        QTest::newRow("no room beside: below, scrolling")
            << small << QRect(0, 0, 780, 550) << QRect(0, 558, 920, 210) << 3 << true << false;
        QTest::newRow("panel right: to its left")
            << small << QRect(700, 100, 324, 300) << QRect(88, 100, 604, 622) << 2 << false << false;
        // Too narrow on the right: below, where three columns need no scroll bar.
        QTest::newRow("second screen below a top bar") << QRect(1920, 30, 1280, 994) << QRect(1920, 30, 780, 550)
                                                       << QRect(1920, 588, 904, 422) << 3 << false << false;
        QTest::newRow("panel filling the screen: bottom right corner")
            << small << QRect(0, 0, 1024, 768) << QRect(420, 146, 604, 622) << 2 << false << false;
        // The command buttons in that corner: left of them.
        QTest::newRow("panel filling the screen, buttons bottom right")
            << small << QRect(0, 0, 1024, 768) << QRect(192, 146, 604, 622) << 2 << false << true;
        QTest::newRow("panel filling a large screen, buttons bottom right")
            << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1080) << QRect(1088, 458, 604, 622) << 2 << false << true;
    }
    void placementOnAnyScreen() {
        QFETCH(QRect, screen);
        QFETCH(QRect, panel);
        QFETCH(QRect, expected);
        QFETCH(int, columns);
        QFETCH(bool, scrolls);
        QFETCH(bool, buttonsInCorner);
        PlacementRequest request;
        request.screen = screen;
        request.other = panel;
        request.frame = QMargins(2, 20, 2, 2);
        request.contentFor = [](int c) { return QSize(300 * c, 1200 / c); };
        request.maxColumns = 3;
        request.scrollBarWidth = 16;
        request.smallestScrollingHeight = 100;
        // "Alles aus" and the other button side by side in the bottom right corner.
        if (buttonsInCorner) {
            const QPoint corner = screen.bottomRight();
            request.keepClear = {QRect(corner - QPoint(99, 49), QSize(100, 25)),
                                 QRect(corner - QPoint(219, 49), QSize(100, 25))};
        }
        const std::optional<Placement> placement = PlaceWindow(request);
        QVERIFY(placement);
        QCOMPARE(QRect(placement->framePosition, placement->inner.grownBy(request.frame)), expected);
        QCOMPARE(placement->columns, columns);
        QCOMPARE(placement->scrolls, scrolls);
        QVERIFY(screen.contains(expected));
        for (const QRect& kept : request.keepClear) QVERIFY(!expected.intersects(kept));
    }

    // A panel as large as the screen leaves no room beside it: the window
    // stands over the panel but never over its command buttons, wherever the
    // layout put them, and moves away when they come under it.
    void neverCoversTheCommandButtons_data() {
        QTest::addColumn<QPoint>("buttonsAt");  // as fractions of the screen, in percent
        QTest::addColumn<int>("bits");
        QTest::newRow("bottom right, 32 bytes") << QPoint(80, 90) << 256;
        QTest::newRow("bottom right, 4 bytes") << QPoint(80, 90) << 32;
        QTest::newRow("bottom left") << QPoint(5, 90) << 256;
        QTest::newRow("top right") << QPoint(80, 5) << 256;
        QTest::newRow("middle") << QPoint(45, 45) << 256;
    }
    void neverCoversTheCommandButtons() {
        QFETCH(QPoint, buttonsAt);
        QFETCH(int, bits);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget panel;
        panel.setGeometry(screen);
        const QPoint at(screen.width() * buttonsAt.x() / 100, screen.height() * buttonsAt.y() / 100);
        QPushButton allOff(QStringLiteral("Alles aus"), &panel);
        QPushButton reset(QStringLiteral("Weichen nochmal stellen"), &panel);
        allOff.setGeometry(QRect(at, QSize(100, 25)));
        reset.setGeometry(QRect(at + QPoint(0, -30), QSize(100, 25)));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        SimulatedLayoutView view;
        view.ShowOutputs(std::vector<bool>(static_cast<std::size_t>(bits), true));
        view.PlaceBeside(panel);
        view.KeepClearOf({&allOff, &reset});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto onScreen = [](const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); };
        const auto clear = [&] {
            return !view.frameGeometry().intersects(onScreen(allOff)) &&
                   !view.frameGeometry().intersects(onScreen(reset)) && screen.contains(view.frameGeometry());
        };
        QVERIFY(clear());
        // A new layout puts "Alles aus" where the window stands now.
        allOff.move(panel.mapFromGlobal(view.frameGeometry().center()));
        QTRY_VERIFY(clear());
    }

    // More registers to a row before a scroll bar; back to one when fewer fit.
    void growsSidewaysBeforeItScrolls() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        SimulatedLayoutView view;
        view.ShowOutputs(std::vector<bool>(16, false));
        QCOMPARE(view.registersPerRow(), 1);
        QCOMPARE(view.LampRect(9).left(), view.LampRect(1).left());
        view.ShowOutputs(std::vector<bool>(256, false));
        QVERIFY(view.registersPerRow() > 1);
        QVERIFY(view.height() <= screen.height());
        QCOMPARE(view.LampRect(9).top(), view.LampRect(1).top());  // register 2 beside register 1
        view.ShowOutputs(std::vector<bool>(16, false));
        QCOMPARE(view.registersPerRow(), 1);
    }
};

QTEST_MAIN(SimulatedLayoutViewTest)
#include "simulated_layout_view_test.moc"
