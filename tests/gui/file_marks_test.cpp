// The file list shows what the checker finds, through the real window: a
// layout with warnings is coloured with the warnings as its tooltip, a file
// the panel cannot load is greyed and says why; loading stays as it was, and
// the loaded layout stays highlighted when the list is filled anew.
#include <QApplication>
#include <QListWidget>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "gui_test_support.h"
#include "layout_file_marks.h"
#include "main_window.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "widget_names.h"

using namespace stellpult;
using stellpult::testing::WriteFile;

namespace {

constexpr const char* kClean = "bytes 1\nagleis 1 2 2 2 8 2 a\n";
constexpr const char* kBeyondTheChain = "bytes 1\nweiche 9 10 10 5 14 5 14 7 n\n";

// The ways a file's content changes under a running panel.
void Append(const QString& path, const char* text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(text);
}
void Rewrite(const QString& path, const char* text) {  // truncated and written anew, in place
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}
void SaveByRename(const QString& path, const char* text) {  // as many editors save
    WriteFile(path + QStringLiteral(".neu~"), text);
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + QStringLiteral(".neu~"), path));
}

}  // namespace

class FileMarksTest : public QObject {
    Q_OBJECT
private slots:
    void theListShowsWhatTheCheckerFinds() {
        QTemporaryDir work;
        const auto file = [&](const char* name) { return work.filePath(QString::fromUtf8(name)); };
        WriteFile(file("sauber.txt"), "titel Sauber\nbytes 1\nagleis 1 2 2 2 8 2 a\ngleis 8 2 31 2 1\n");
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
        // The layout loaded at the start is the highlighted entry.
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("sauber.txt"));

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
            {"stern*.txt", FileMark::Unloadable, "kein Name einer Konfigurationsdatei"},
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

        // The settings file is no layout and is not offered as one.
        QVERIFY(list->findItems(QStringLiteral("paramet.txt"), Qt::MatchExactly).isEmpty());
        // Long findings wrap at a readable width, whatever the tooltip's font.
        const auto indented = list->findItems(QStringLiteral("eingerueckt.txt"), Qt::MatchExactly);
        for (const QString& line : indented[0]->toolTip().split(QLatin1Char('\n'))) {
            QVERIFY2(line.size() <= kTooltipColumns, qPrintable(line));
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
        // The list was filled anew; the loaded layout is highlighted again.
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("doppelt.txt"));
    }
};

class FileMarksFollowTest : public QObject {
    Q_OBJECT
private slots:
    // Each change is seen without another file appearing: the mark follows
    // the content, there and back.
    void theMarkFollowsTheContent_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("appended, then truncated") << 0;
        QTest::newRow("rewritten in place") << 1;
        QTest::newRow("saved by renaming") << 2;
        QTest::newRow("created empty, then written") << 3;
    }
    void theMarkFollowsTheContent() {
        QFETCH(int, how);
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("anlage.txt"));
        WriteFile(path, how == 3 ? "" : kClean);
        WriteFile(work.filePath(QStringLiteral("paramet.txt")), "-1 \r\nanlage.txt\r\n");  // no port, no message
        PortLineLibrary lines(LineSettings{.delayUnitMicroseconds = 0});
        PanelSession session(lines, work.path().toStdString());
        MainWindow window(session);
        session.Start();
        auto* list = window.findChild<QListWidget*>(widget_names::FileList());
        const auto mark = [&] {
            const auto items = list->findItems(QStringLiteral("anlage.txt"), Qt::MatchExactly);
            return items.size() == 1 ? static_cast<FileMark>(items[0]->data(Qt::UserRole).toInt()) : FileMark{-1};
        };
        QCOMPARE(mark(), how == 3 ? FileMark::Warned : FileMark::Clean);
        switch (how) {
            case 0:
                Append(path, "weiche 9 10 10 5 14 5 14 7 n\n");
                QTRY_COMPARE_WITH_TIMEOUT(mark(), FileMark::Warned, 5000);
                QVERIFY(QFile::resize(path, static_cast<qint64>(std::strlen(kClean))));
                break;
            case 1:
                Rewrite(path, kBeyondTheChain);
                QTRY_COMPARE_WITH_TIMEOUT(mark(), FileMark::Warned, 5000);
                Rewrite(path, kClean);
                break;
            case 2:
                SaveByRename(path, kBeyondTheChain);
                QTRY_COMPARE_WITH_TIMEOUT(mark(), FileMark::Warned, 5000);
                SaveByRename(path, kClean);
                break;
            default:
                Append(path, kClean);
                break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(mark(), FileMark::Clean, 5000);
        QVERIFY(list->findItems(QStringLiteral("anlage.txt"), Qt::MatchExactly)[0]->toolTip().contains(
            QStringLiteral("Keine Beanstandungen")));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FileMarksTest marks;
    FileMarksFollowTest follow;
    return QTest::qExec(&marks, argc, argv) | QTest::qExec(&follow, argc, argv);
}
#include "file_marks_test.moc"
