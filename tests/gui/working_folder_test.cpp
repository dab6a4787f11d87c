// The folder the panel works in: named on the command line, the current one,
// the remembered one, or offered at a first start; shown on the "Config" page.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "command_line.h"
#include "first_start.h"
#include "folder_name.h"
#include "gui_test_support.h"
#include "main_window.h"
#include "message_box.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "widget_names.h"
#include "working_folder.h"

using namespace stellpult;
using stellpult::testing::WriteFile;
namespace fs = std::filesystem;

namespace {

fs::path Path(const QString& path) { return fs::path(path.toStdString()); }

constexpr const char* kLayout = "titel Ordnertest\nbytes 1\nweiche 1 2 10 5 14 5 14 7 a\n";

}  // namespace

class WorkingFolderTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() { QVERIFY(testing::UseScratchSettings(settings_)); }

    void theRuleDecidesInOrder() {
        QTemporaryDir root;
        const QDir dir(root.path());
        for (const char* name : {"home", "anlage", "mitparamet", "leer", "gemerkt"})
            dir.mkdir(QString::fromLatin1(name));
        WriteFile(dir.filePath(QStringLiteral("home/notizen.txt")), "");
        WriteFile(dir.filePath(QStringLiteral("anlage/bahnhof.txt")), kLayout);
        WriteFile(dir.filePath(QStringLiteral("mitparamet/paramet.txt")), " 0 \r\n");
        const fs::path home = Path(dir.filePath(QStringLiteral("home")));
        const fs::path anlage = Path(dir.filePath(QStringLiteral("anlage")));
        const fs::path leer = Path(dir.filePath(QStringLiteral("leer")));
        const fs::path gemerkt = Path(dir.filePath(QStringLiteral("gemerkt")));
        const fs::path weg = Path(dir.filePath(QStringLiteral("weg")));
        const fs::path mitParamet = Path(dir.filePath(QStringLiteral("mitparamet")));

        const struct {
            const char* what;
            FolderClues clues;
            fs::path folder;
            FolderSource source;
        } cases[] = {
            {"the argument wins", {anlage, mitParamet, home, gemerkt}, anlage, FolderSource::Argument},
            {"a folder with paramet.txt", {{}, mitParamet, home, gemerkt}, mitParamet, FolderSource::Current},
            {"a folder with layouts", {{}, anlage, home, gemerkt}, anlage, FolderSource::Current},
            {"any folder but home", {{}, leer, home, gemerkt}, leer, FolderSource::Current},
            {"home with text files only", {{}, home, home, gemerkt}, gemerkt, FolderSource::Remembered},
            {"the root", {{}, fs::path("/"), home, gemerkt}, gemerkt, FolderSource::Remembered},
            {"first start", {{}, home, home, {}}, home, FolderSource::NoneYet},
            {"remembered folder gone", {{}, home, home, weg}, home, FolderSource::NoneYet},
        };
        for (const auto& c : cases) {
            const WorkingFolder chosen = ChooseWorkingFolder(c.clues);
            QVERIFY2(chosen.path == c.folder && chosen.source == c.source, c.what);
        }
        // paramet.txt in the home folder: an older user who always worked there.
        WriteFile(dir.filePath(QStringLiteral("home/paramet.txt")), " 0 \r\n");
        QCOMPARE(ChooseWorkingFolder({{}, home, home, gemerkt}).source, FolderSource::Current);
    }

    void theArgumentIsOneExistingFolder() {
        QTemporaryDir folder;
        const std::string path = folder.path().toStdString();
        const auto read = [](std::initializer_list<std::string_view> arguments) {
            return ReadCommandLine(std::span<const std::string_view>(arguments.begin(), arguments.size()));
        };
        QCOMPARE(read({}).folder, std::nullopt);
        const std::string slashed = path + "/";
        const ProgramOptions named = read({"--fernbedienung", slashed});
        QVERIFY(named.problem.empty());
        QCOMPARE(QString::fromStdString(named.folder->string()), folder.path());
        QVERIFY(read({"."}).folder.value().is_absolute());
        // The toolkit's own options and their values are no folder.
        QCOMPARE(read({"-platform", "offscreen", path}).folder.value(), fs::path(path));
        QVERIFY(QString::fromStdString(read({path, path}).problem).contains(QStringLiteral("nur ein")));
        const std::string gone = path + "/fehlt";
        const ProgramOptions missing = read({gone});
        QCOMPARE(missing.action, CommandLineAction::Wrong);
        QVERIFY(QString::fromStdString(missing.problem).contains(QStringLiteral("kein Ordner")));
        QVERIFY(!missing.folder);
    }

    // A start in the folder of the last run leaves the settings file alone:
    // each write replaces it and waits for the disk before the first latch.
    void theSameFolderIsNotWrittenAgain() {
        QTemporaryDir first, second;
        const std::string file = settings_.filePath(QStringLiteral("stellpult/stellpult.conf")).toStdString();
        const auto inode = [&file] {
            struct stat status {};
            return ::stat(file.c_str(), &status) == 0 ? status.st_ino : ino_t{0};
        };
        RememberFolder(Path(first.path()));
        const ino_t written = inode();
        QVERIFY(written != 0);
        RememberFolder(Path(first.path()));
        QCOMPARE(inode(), written);
        RememberFolder(Path(second.path()));
        QCOMPARE(RememberedFolder(), Path(second.path()));
        QVERIFY(inode() != written);
    }

    void aFirstStartCreatesTheExampleFolder() {
        QTemporaryDir home;
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("Stellpult"))));
        MessageBox::SetNextAnswer(widget_names::FirstStartCreate());
        const auto folder = OfferWorkingFolder(Path(home.path()));
        QVERIFY(folder);
        QCOMPARE(*folder, OfferedFolder(Path(home.path())));
        const QDir created(home.filePath(QStringLiteral("Stellpult")));
        QFile layout(created.filePath(QStringLiteral("norvalde.txt")));
        QVERIFY(layout.open(QIODevice::ReadOnly));
        QVERIFY(layout.readAll().contains("\nweiche "));
        // "Speichern" must be able to rewrite the settings file.
        QFile settings(created.filePath(QStringLiteral("paramet.txt")));
        QVERIFY(settings.open(QIODevice::ReadWrite));
        QVERIFY(settings.readAll().contains("norvalde.txt"));

        // A second offer keeps what the user changed.
        settings.resize(0);
        settings.write(" 1 \r\nmeine.txt\r\n");
        settings.close();
        MessageBox::SetNextAnswer(widget_names::FirstStartCreate());
        QVERIFY(OfferWorkingFolder(Path(home.path())));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), QByteArray(" 1 \r\nmeine.txt\r\n"));

        MessageBox::SetNextAnswer(widget_names::FirstStartCancel());
        QCOMPARE(OfferWorkingFolder(Path(home.path())), std::nullopt);
    }

    void theConfigPageShowsTheFolder() {
        QTemporaryDir work;
        PortLineLibrary lines(LineSettings{.delayUnitMicroseconds = 0});
        PanelSession session(lines, Path(work.path()));
        MainWindow window(session);
        QCOMPARE(window.findChild<QGroupBox*>(widget_names::FileFrame())->toolTip(),
                 QDir::toNativeSeparators(work.path()));
        auto* label = window.findChild<QLabel*>(widget_names::WorkingFolder());
        QCOMPARE(label->toolTip(), QDir::toNativeSeparators(work.path()));
        QVERIFY(label->text().startsWith(QStringLiteral("Ordner: ")));
        QCOMPARE(ShortFolderName(QDir::homePath() + QStringLiteral("/Stellpult")), QStringLiteral("~/Stellpult"));
    }

    // The real program: the folder named on its command line, then the same
    // folder remembered for a start from the menu.
    void theProgramWorksInTheNamedThenTheRememberedFolder() {
        const QString program = QString::fromLocal8Bit(qgetenv("STELLPULT_PROGRAM"));
        if (program.isEmpty()) QSKIP("STELLPULT_PROGRAM not set");
        QTemporaryDir work, home, config, runtime;
        WriteFile(work.filePath(QStringLiteral("anlage.txt")), kLayout);
        WriteFile(work.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        const QString trace = work.filePath(QStringLiteral("spur.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("STELLPULT_DELAY_US"), QStringLiteral("0"));
        // The port is opened only by the folder's paramet.txt: a trace proves the folder.
        env.insert(QStringLiteral("STELLPULT_COM1"), QStringLiteral("sim:") + trace);

        const auto run = [&](const QStringList& arguments) {
            QProcess panel;
            panel.setProcessEnvironment(env);
            panel.setWorkingDirectory(home.path());  // as the desktop menu starts it
            panel.start(program, arguments);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trace), 10000);
            panel.terminate();
            QVERIFY(panel.waitForFinished(10000));
            QVERIFY(QFile::remove(trace));
        };
        run({work.path()});
        QSettings remembered(config.filePath(QStringLiteral("stellpult/stellpult.conf")), QSettings::IniFormat);
        QCOMPARE(remembered.value(widget_names::WorkingFolder()).toString(), work.path());
        run({});
    }
};

QTEST_MAIN(WorkingFolderTest)
#include "working_folder_test.moc"
