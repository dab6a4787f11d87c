// The Config page's list of layout files: the working folder's layouts with
// the checker's marks, kept up to date as files come, go and change. A click
// or Return on an entry loads it.
#pragma once

#include <QListWidget>

class QFileSystemWatcher;
class QTimer;

namespace stellpult {

class PanelSession;

class LayoutFileList : public QListWidget {
    Q_OBJECT
public:
    LayoutFileList(PanelSession& session, QWidget* parent);

    // Highlights the layout the panel loaded last, or nothing.
    void SelectLoadedFile();

private:
    void Refresh();

    PanelSession& session_;
    QFileSystemWatcher* folderWatcher_ = nullptr;  // the folder and every listed file
    QTimer* refreshDue_ = nullptr;                 // the list is brought up to date when it runs out
};

}  // namespace stellpult
