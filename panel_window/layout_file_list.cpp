#include "layout_file_list.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QSignalBlocker>
#include <QTimer>
#include <chrono>
#include <string>

#include "layout_file_marks.h"
#include "panel_session.h"
#include "settings_file.h"

namespace stellpult {
namespace {

// How long the list waits for a burst of file changes to end.
constexpr std::chrono::milliseconds kSettling(200);

}  // namespace

LayoutFileList::LayoutFileList(PanelSession& session, QWidget* parent) : QListWidget(parent), session_(session) {
    const auto choose = [this](QListWidgetItem* item) {
        const std::string name = QFile::encodeName(item->text()).toStdString();
        session_.Run([name](stellpult::Panel& p) { p.ChooseLayoutFile(name); });
    };
    connect(this, &QListWidget::itemClicked, this, choose);
    connect(this, &QListWidget::itemActivated, this, choose);
    // The list follows the folder and each file in it: new files appear, and a
    // file written in place or replaced by a rename gets its mark anew. Bursts
    // of changes (an editor's save) are taken together.
    refreshDue_ = new QTimer(this);
    refreshDue_->setSingleShot(true);
    refreshDue_->setInterval(kSettling);
    connect(refreshDue_, &QTimer::timeout, this, &LayoutFileList::Refresh);
    folderWatcher_ = new QFileSystemWatcher(this);
    folderWatcher_->addPath(QFile::decodeName(session_.panel().workingDirectory().string().c_str()));
    const auto due = [this] { refreshDue_->start(); };
    connect(folderWatcher_, &QFileSystemWatcher::directoryChanged, this, due);
    connect(folderWatcher_, &QFileSystemWatcher::fileChanged, this, due);
    Refresh();
}

void LayoutFileList::Refresh() {
    QDir dir(QFile::decodeName(session_.panel().workingDirectory().string().c_str()));
    QStringList names = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    names.removeAll(QString::fromLatin1(kSettingsFileName));  // the settings, never a layout
    // A file replaced by a rename is a new file to the watcher: watch them all afresh.
    if (const QStringList watched = folderWatcher_->files(); !watched.isEmpty()) folderWatcher_->removePaths(watched);
    QStringList paths;
    for (const QString& name : names) paths << dir.filePath(name);
    if (!paths.isEmpty()) folderWatcher_->addPaths(paths);
    QStringList shown;
    for (int i = 0; i < count(); ++i) shown << item(i)->text();
    const bool changed = names != shown;
    if (changed) {
        const QSignalBlocker block(this);
        clear();
        addItems(names);
    }
    // Also when only a file's content changed: its findings may be others.
    MarkLayoutFiles(*this, session_.panel().workingDirectory());
    if (changed) SelectLoadedFile();
}

void LayoutFileList::SelectLoadedFile() {
    const QString current = QFile::decodeName(session_.state().layoutFile.c_str());
    const QSignalBlocker block(this);
    const auto matches = findItems(current, Qt::MatchExactly);
    setCurrentItem(matches.isEmpty() ? nullptr : matches.first());
}

}  // namespace stellpult
