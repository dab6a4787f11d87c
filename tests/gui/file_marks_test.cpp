// The file list shows what the checker finds, through the real window: a
// layout with warnings is coloured with the warnings as its tooltip, a file
// the panel cannot load is greyed and says why; loading stays as it was.
#include <QListWidget>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_support.h"
#include "layout_file_marks.h"
#include "main_window.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "widget_names.h"

using namespace stellpult;
using stellpult::testing::WriteFile;

namespace {}  // namespace

class FileMarksTest : public QObject {
    Q_OBJECT
private slots:
    void theListShowsWhatTheCheckerFinds() {
        QTemporaryDir work;
        const auto file = [&](const char* name) { return work.filePath(QString::fromUtf8(name)); };
        WriteFile(file("sauber.txt"), "titel Sauber\nbytes 1\nagleis 1 2 2 2 8 2 a\ngleis 8 2 12 2 1\n");
        // Throttle 0's speed bits 1 and 2 are turnout 1's coils.
        WriteFile(file("doppelt.txt"), "titel Doppelt\nbytes 2\nweiche 2 3 10 5 14 5 14 7 w\nfreg 1 1 16\n");
        WriteFile(file("eingerueckt.txt"), "titel Eingerueckt\nbytes 1\n agleis 1 2 2 2 8 2 a\n");
        WriteFile(file("riesig.txt"), std::string(5 * 1024 * 1024, '\'') + "\n");
        WriteFile(file("stern*.txt"), "bytes 1\n");
        WriteFile(file("paramet.txt"), " 0 \r\nsauber.txt\r\n");

        PortLineLibrary lines(LineSettings{.delayUnitMicroseconds = 0});
        PanelSession session(lines, work.path().toStdString());
        MainWindow window(session);
        session.Start();
        window.show();
        auto* list = window.findChild<QListWidget*>(widget_names::FileList());

        const struct {
            const char* name;
            FileMark mark;
            const char* tooltipHolds;
        } cases[] = {
            {"sauber.txt", FileMark::Clean, "Keine Beanstandungen"},
            {"doppelt.txt", FileMark::Warned, "Zeile 4: Fahrregler 0 teilt Bits 2 und 3 mit Weiche 1"},
            {"eingerueckt.txt", FileMark::Warned,
             "Zeile 3: \u00FCbersprungen: die Zeile beginnt mit einem Leerzeichen"},
            {"riesig.txt", FileMark::Unloadable, "L\u00E4dt nicht: "},
            {"stern*.txt", FileMark::Unloadable, "Namenspr\u00FCfung"},
            {"paramet.txt", FileMark::Clean, "Einstellungen"},
        };
        for (const auto& c : cases) {
            const auto items = list->findItems(QString::fromUtf8(c.name), Qt::MatchExactly);
            QVERIFY2(items.size() == 1, c.name);
            QVERIFY2(items[0]->data(Qt::UserRole).toInt() == static_cast<int>(c.mark), c.name);
            QVERIFY2(items[0]->toolTip().contains(QString::fromUtf8(c.tooltipHolds)),
                     qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + items[0]->toolTip()));
            // Marked entries look different from clean ones.
            QCOMPARE(items[0]->data(Qt::ForegroundRole).isValid(), c.mark != FileMark::Clean);
        }

        // A marked layout still loads as before.
        const auto warned = list->findItems(QStringLiteral("doppelt.txt"), Qt::MatchExactly);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(warned[0]).center());
        QCOMPARE(window.windowTitle(), QStringLiteral("Doppelt"));
        QCOMPARE(window.findChild<QTabWidget*>(widget_names::Tabs())->currentIndex(), 1);

        // A file saved while the panel runs is judged too.
        WriteFile(file("neu.txt"), "bytes 1\nweiche 9 10 10 5 14 5 14 7 n\n");  // bits beyond the chain
        QTRY_VERIFY(!list->findItems(QStringLiteral("neu.txt"), Qt::MatchExactly).isEmpty());
        QCOMPARE(list->findItems(QStringLiteral("neu.txt"), Qt::MatchExactly)[0]->data(Qt::UserRole).toInt(),
                 static_cast<int>(FileMark::Warned));
    }
};

QTEST_MAIN(FileMarksTest)
#include "file_marks_test.moc"
