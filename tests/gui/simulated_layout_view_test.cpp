// The simulated layout's window: fully on the screen, clear of the panel when
// there is room, every lamp reachable. Run under Xvfb at 1024 x 768 and on the
// offscreen platform's smaller screen.
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "simulated_layout_view.h"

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
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y())
                                                        .arg(placed.width()).arg(placed.height())));
        if (panelSize.height() < screen.height() - 200 || roomBeside) QVERIFY(!placed.intersects(panel.frameGeometry()));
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
