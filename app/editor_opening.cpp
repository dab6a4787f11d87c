#include "editor_opening.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>

#include "editor_window.h"
#include "main_window.h"
#include "panel_reload.h"
#include "quit_signals.h"

namespace stellpult {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const QString& name) { return fs::path(QFile::encodeName(name).toStdString()); }

// The editor of this program already open on `file` (under any name), if any.
EditorWindow* EditorOf(const fs::path& file) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<EditorWindow*>(widget);
        if (!editor || !editor->isVisible()) continue;
        std::error_code error;
        if (editor->model().path() == file || fs::equivalent(editor->model().path(), file, error)) return editor;
    }
    return nullptr;
}

void ShowEditor(const fs::path& file, MainWindow& window) {
    // One editor per file: a second would overwrite the first's saves.
    if (EditorWindow* open = EditorOf(file)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    std::string reason;
    std::unique_ptr<EditorWindow> editor = EditorWindow::Open(file, &reason);
    if (!editor) {
        QMessageBox::warning(&window, QStringLiteral("stellpult"), QString::fromStdString(reason));
        return;
    }
    PanelSession& session = window.session();
    editor->OnSaved([&session](const fs::path& saved) { ReloadIfShown(session, saved); });
    editor->setAttribute(Qt::WA_DeleteOnClose);
    EditorWindow* shown = editor.release();
    shown->show();
    shown->OfferRecovery();
}

}  // namespace

int RunEditorAlone(const fs::path& file) {
    std::string reason;
    std::unique_ptr<EditorWindow> editor = EditorWindow::Open(file, &reason);
    if (!editor) {
        std::fprintf(stderr, "stellpult: %s\n", reason.c_str());
        return 1;
    }
    editor->show();
    editor->OfferRecovery();
    if (QuitSignalArrived()) return 0;  // ended the question's loop: no other is to run
    return QApplication::exec();
}

void SaveEditorRecoveries() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<EditorWindow*>(widget);
        if (!editor) continue;
        const std::string reason = editor->SaveRecovery();
        if (!reason.empty()) {
            std::fprintf(stderr, "stellpult: ungespeicherte \u00C4nderungen an %s nicht gesichert: %s\n",
                         editor->model().path().c_str(), reason.c_str());
        }
    }
}

void ConnectEditorButtons(MainWindow& window) {
    const fs::path folder = window.session().panel().workingDirectory();
    QObject::connect(&window, &MainWindow::EditLayoutRequested, &window,
                     [&window, folder](const QString& name) { ShowEditor(folder / PathOf(name), window); });
    QObject::connect(&window, &MainWindow::NewLayoutRequested, &window, [&window, folder] {
        bool ok = false;
        QString name =
            QInputDialog::getText(&window, QStringLiteral("Neuer Gleisplan"),
                                  QStringLiteral("Name der neuen Gleisplandatei:"), QLineEdit::Normal, QString(), &ok)
                .trimmed();
        if (!ok || name.isEmpty()) return;
        // A name, not a path: the new layout goes into the working folder.
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.'))) {
            QMessageBox::warning(&window, QStringLiteral("stellpult"),
                                 QStringLiteral("Bitte nur einen Dateinamen ohne Ordner angeben."));
            return;
        }
        if (!name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) name += QStringLiteral(".txt");
        const fs::path file = folder / PathOf(name);
        std::error_code error;
        if (fs::exists(file, error)) {
            QMessageBox::warning(
                &window, QStringLiteral("stellpult"),
                name + QStringLiteral(" gibt es schon; \u201EBearbeiten\u2026\u201C \u00F6ffnet sie."));
            return;
        }
        ShowEditor(file, window);
    });
}

}  // namespace stellpult
