// The editor and the file on disk: another program's change is noticed and
// never silently overwritten, a refused save offers "Speichern unter…", a
// quit signal keeps unsaved work in a recovery file that the next opening
// offers, and a second editor on a file brings the first to the front.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <csignal>
#include <thread>

#include "document_file.h"
#include "editor_opening.h"
#include "editor_window.h"
#include "file_io.h"
#include "quit_signals.h"
#include "wired_window.h"

using namespace stellpult;

namespace {

namespace fs = std::filesystem;

constexpr const char* kBase = "bytes 1\ngleis 12 2 16 2 0\n";
constexpr const char* kMoved = "bytes 1\ngleis 12 3 16 3 0\n";
constexpr const char* kOther = "bytes 1\ngleis 12 2 16 2 0 ' vom Texteditor\n";

std::string Read(const fs::path& path) { return ReadWholeFile(path).value_or("<fehlt>"); }

// Clicks the button named `answer` in the next modal box; its text goes to `text`.
void AnswerNextBox(const QString& answer, QString* text = nullptr) {
    QTimer::singleShot(10, [answer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return AnswerNextBox(answer, text);
        if (text) *text = box->text();
        auto* button = box->findChild<QPushButton*>(answer);
        if (!button) qFatal("no button %s", qPrintable(answer));
        button->click();
    });
}

struct Editor {
    explicit Editor(const std::string& bytes = kBase) {
        testing::WriteFile(file, bytes);
        Open();
    }
    void Open() {
        window = EditorWindow::Open(file, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // One edit: the track one row down.
    void MoveTrack() {
        window->canvas().Select({{ElementKind::Track, 0}});
        QTest::keyClick(&window->canvas(), Qt::Key_Down);
    }
    QWidget& bar() { return *testing::Find<QWidget>(*window, QStringLiteral("diskBar")); }
    QTemporaryDir dir;
    fs::path file = fs::path(dir.path().toStdString()) / "anlage.txt";
    std::unique_ptr<EditorWindow> window;
};

// Another program writes the file: a new inode and time, as editors save.
void WriteAsAnotherProgram(const fs::path& file, const std::string& bytes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing::WriteFile(file.string() + ".tmp", bytes);
    fs::rename(file.string() + ".tmp", file);
}

}  // namespace

class EditorFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Noticed within a second; "keep mine" says that a save replaces the
    // other change, and the save does, the other change kept in the backup.
    void AnOutsideChangeIsOfferedAndKeptOnRequest() {
        Editor editor;
        editor.MoveTrack();
        WriteAsAnotherProgram(editor.file, kOther);
        QTRY_VERIFY_WITH_TIMEOUT(editor.bar().isVisible(), 1000);
        QVERIFY(editor.bar().findChild<QLabel*>()->text().contains(QStringLiteral("ersetzt Speichern")));
        testing::Find<QPushButton>(*editor.window, QStringLiteral("keepOwnVersion"))->click();
        QVERIFY(!editor.bar().isVisible());
        QVERIFY(editor.window->Save());
        QCOMPARE(Read(editor.file), std::string(kMoved));
        QCOMPARE(Read(BackupPathOf(editor.file)), std::string(kOther));
    }

    void AnOutsideChangeCanBeReloaded() {
        Editor editor;
        editor.MoveTrack();
        WriteAsAnotherProgram(editor.file, kOther);
        QTRY_VERIFY_WITH_TIMEOUT(editor.bar().isVisible(), 1000);
        testing::Find<QPushButton>(*editor.window, QStringLiteral("reloadFromDisk"))->click();
        QCOMPARE(editor.window->model().document().Bytes(), std::string(kOther));
        QVERIFY(editor.window->undoStack().isClean());
        QVERIFY(!editor.bar().isVisible());
    }

    // Saved before the bar could show: the save asks, and a "no" writes nothing.
    void ASaveAfterAnOutsideChangeAsksFirst() {
        Editor editor;
        editor.MoveTrack();
        WriteAsAnotherProgram(editor.file, kOther);
        QString asked;
        AnswerNextBox(QStringLiteral("cancel"), &asked);
        QVERIFY(!editor.window->Save());
        QVERIFY2(asked.contains(QString::fromStdString(editor.file.string())), qPrintable(asked));
        QCOMPARE(Read(editor.file), std::string(kOther));
        AnswerNextBox(QStringLiteral("overwrite"));
        QVERIFY(editor.window->Save());
        QCOMPARE(Read(editor.file), std::string(kMoved));
        // A touch alone is no change.
        fs::last_write_time(editor.file, fs::last_write_time(editor.file) + std::chrono::seconds(5));
        editor.MoveTrack();
        QVERIFY(editor.window->Save());
    }

    // A read-only file: refused, named, and "Speichern unter…" offered.
    void ARefusedSaveOffersSaveAs() {
        Editor editor;
        editor.MoveTrack();
        fs::permissions(editor.file, fs::perms::owner_read | fs::perms::group_read);
        QString said;
        AnswerNextBox(QStringLiteral("cancel"), &said);
        QVERIFY(!editor.window->Save());
        QVERIFY2(said.contains(QString::fromStdString(editor.file.string())) &&
                     said.contains(QStringLiteral("schreibgesch\u00FCtzt")),
                 qPrintable(said));
        QCOMPARE(Read(editor.file), std::string(kBase));
        const fs::path elsewhere = editor.file.parent_path() / "kopie.txt";
        QVERIFY(editor.window->SaveAs(elsewhere));
        QCOMPARE(Read(elsewhere), std::string(kMoved));
        QCOMPARE(editor.window->model().path(), elsewhere);
        QVERIFY(editor.window->windowTitle().startsWith(QStringLiteral("kopie.txt")));
        QVERIFY(editor.window->undoStack().isClean());
    }

    // SIGTERM with unsaved edits: they go beside the layout, not over it;
    // the next opening offers them, and their save takes the file away.
    void AQuitSignalKeepsUnsavedWork() {
        CatchQuitSignals();
        OnQuitSignal(QCoreApplication::instance(), [] { SaveEditorRecoveries(); });
        Editor editor;
        editor.MoveTrack();
        std::raise(SIGTERM);
        const fs::path recovery = RecoveryPathOf(editor.file);
        QTRY_VERIFY(fs::exists(recovery));
        QCOMPARE(Read(recovery), std::string(kMoved));
        QCOMPARE(Read(editor.file), std::string(kBase));
        editor.window.reset();

        AnswerNextBox(QStringLiteral("restore"));
        editor.Open();
        editor.window->OfferRecovery();
        QCOMPARE(editor.window->model().document().Bytes(), std::string(kMoved));
        QVERIFY(!editor.window->undoStack().isClean());
        QVERIFY(editor.window->Save());
        QCOMPARE(Read(editor.file), std::string(kMoved));
        QVERIFY(!fs::exists(recovery));
    }

    // What cannot be opened is named with its reason.
    void AnUnreadableFileIsNamed() {
        QTemporaryDir dir;
        std::string reason;
        const fs::path folder = fs::path(dir.path().toStdString()) / "ordner.txt";
        fs::create_directory(folder);
        QVERIFY(!EditorWindow::Open(folder, &reason));
        QCOMPARE(reason, "\u201E" + folder.string() + "\u201C: ist ein Ordner");
    }

    // "Bearbeiten…" twice on one file: one editor, the first.
    void ASecondEditorBringsTheFirstToTheFront() {
        QTemporaryDir folder, settings;
        QVERIFY(testing::UseScratchSettings(settings));
        const std::string trace = folder.filePath(QStringLiteral("spur.log")).toStdString();
        testing::WiredWindow wired(
            folder.path(), testing::kTestLayout,
            LineSettings{.com1Device = "sim:" + trace, .com2Device = {}, .delayUnitMicroseconds = 0},
            [](const std::vector<bool>&) {});
        ConnectEditorButtons(wired.window());
        QVERIFY(wired.Start());
        const auto editors = [] {
            int count = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) count += qobject_cast<EditorWindow*>(w) && w->isVisible();
            return count;
        };
        emit wired.window().EditLayoutRequested(QStringLiteral("anlage.txt"));
        emit wired.window().EditLayoutRequested(QStringLiteral("anlage.txt"));
        QCOMPARE(editors(), 1);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<EditorWindow*>(w)) w->close();
        }
    }
};

QTEST_MAIN(EditorFilesTest)
#include "editor_files_test.moc"
