// The port lamp when the return wire shows a disturbed chain, wired as the
// program wires it: orange with the first wrong stage in its tooltip, all
// off after three bad sends in a row, and green again once the user clicked
// it on a chain that is whole again.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "chain_lamp.h"
#include "widget_names.h"
#include "wired_window.h"

using namespace stellpult;

class ChainLampTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string trace_;
    ChainLengthsInMemory lengths_;
    std::unique_ptr<testing::WiredWindow> wired_;
    std::vector<std::string> latched_;

    QWidget* LampWidget() { return wired_->Find<QWidget>(widget_names::PortLamp()); }
    QColor Lamp() {
        const QImage image = LampWidget()->grab().toImage();
        return image.pixelColor(image.rect().center());
    }
    void Click(const QString& name) { QTest::mouseClick(wired_->Find<QWidget>(name), Qt::LeftButton); }
    // Twice: a report that halts hands the all-clear over while it is delivered.
    void Settle() {
        wired_->Settle();
        wired_->Settle();
    }
    void Boards(const char* boards) { testing::WriteFile(QString::fromStdString(ChainBoardsFile(trace_)), boards); }

private slots:
    void init() {
        QVERIFY(testing::UseScratchSettings(dir_));
        trace_ = dir_.filePath(QStringLiteral("spur.log")).toStdString();
        // The wire was measured on these boards.
        Boards("register 4\n");
        lengths_.RememberWire("sim:" + trace_, ReturnWire{32, false, true});
        wired_ = std::make_unique<testing::WiredWindow>(
            dir_.path(), testing::kTestLayout,
            LineSettings{.com1Device = "sim:" + trace_, .com2Device = {}, .delayUnitMicroseconds = 0},
            [this](const std::vector<bool>& outputs) { latched_.push_back(testing::BitText(outputs)); });
        wired_->session().UseChainLengths(lengths_);
        QVERIFY(wired_->Start());
        wired_->session().Run([](Panel& p) { p.EndPulses(); });
        Settle();
    }
    void cleanup() {
        wired_.reset();
        latched_.clear();
    }

    void orangeWithTheStageThenAcknowledged() {
        Click(widget_names::SectionButton(0));
        Settle();
        QCOMPARE(Lamp(), QColor(0, 255, 0));
        // Stage 13 sticks at 1 from the next opening on.
        Boards("register 4\nstufe 13 1\n");
        wired_->session().Run([](Panel& p) { p.ChoosePort(0); });
        Click(widget_names::SectionButton(0));  // the first send after opening is not compared
        Settle();
        QCOMPARE(Lamp(), QColor(0, 255, 0));
        Click(widget_names::SectionButton(0));
        Settle();
        QCOMPARE(Lamp(), kChainDisturbedColour);
        const QString tip = LampWidget()->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("Kette gest\u00F6rt: Register 4, Stufe 8 kam als 1 zur\u00FCck")),
                 qPrintable(tip));

        // Three in a row: the all-clear latched, and a click sends nothing.
        Click(widget_names::SectionButton(0));
        Settle();
        Click(widget_names::SectionButton(0));
        Settle();
        QVERIFY(wired_->session().state().chain.halted);
        QVERIFY2(LampWidget()->toolTip().contains(QStringLiteral("Alles ist aus")),
                 qPrintable(LampWidget()->toolTip()));
        // What the boards hold: the all-clear, but the stuck stage passes its 1 on to every stage behind it.
        QCOMPARE(QString::fromStdString(latched_.back()),
                 QString(12, QLatin1Char('0')) + QString(20, QLatin1Char('1')));
        // A click is undone by the all-clear: the section stays off on the screen too.
        const std::size_t latches = latched_.size();
        Click(widget_names::SectionButton(0));
        Settle();
        QCOMPARE(latched_.size(), latches + 1);
        QCOMPARE(wired_->session().state().Section(0).feed, SectionFeed::Off);

        // The boards mended and the port opened again: still orange until acknowledged.
        Boards("register 4\n");
        wired_->session().Run([](Panel& p) { p.ChoosePort(0); });
        Settle();
        QCOMPARE(Lamp(), kChainDisturbedColour);
        QTest::mouseClick(LampWidget(), Qt::LeftButton);
        Settle();
        QCOMPARE(Lamp(), QColor(0, 255, 0));
        QVERIFY(!wired_->session().state().chain.halted);
        Click(widget_names::SectionButton(0));
        Settle();
        QCOMPARE(latched_.size(), latches + 3);  // the all-clear of the acknowledgement, then the click
        QCOMPARE(Lamp(), QColor(0, 255, 0));
    }
};

QTEST_MAIN(ChainLampTest)
#include "chain_lamp_test.moc"
