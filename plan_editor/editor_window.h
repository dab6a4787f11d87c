// The plan editor: a main window of its own over one layout file. The
// canvas in the middle, the tools in the tool bar, the findings, the output
// map and the selection's values in docks, the mouse's grid point in the
// status bar. Every edit is one undo step; saving writes through the
// document (atomic, with a backup).
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor_model.h"
#include "plan_canvas.h"
#include "property_panel.h"

class QLabel;
class QMenu;
class QListWidget;
class QScrollArea;
class QTableWidget;
class QUndoStack;

namespace stellpult {

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens `path`; a file that does not exist yet starts an empty layout.
    // nullptr with `reason` set when the file cannot be read.
    static std::unique_ptr<EditorWindow> Open(const std::filesystem::path& path, std::string* reason);
    EditorWindow(LayoutDocument document, std::filesystem::path path, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Called after every successful save with the file's path.
    void OnSaved(std::function<void(const std::filesystem::path&)> saved) { saved_ = std::move(saved); }

    EditorModel& model() { return *model_; }
    PlanCanvas& canvas() { return *canvas_; }
    QUndoStack& undoStack() { return *undoStack_; }
    // Saves to the file; after a change by another program since it was
    // opened or saved here, asks first. A refused save offers "Speichern unter…".
    bool Save();
    // Saves under another name ("Speichern unter…"): from then on the editor works on it.
    bool SaveAs(const std::filesystem::path& path);
    // Asks for the name, then SaveAs.
    bool SaveAsAsked();
    // Unsaved edits go to the recovery file beside the layout (a quit
    // signal); nothing when there are none. Returns the reason on failure.
    std::string SaveRecovery();
    // A recovery file from an editor that was ended: offers to restore it.
    void OfferRecovery();
    // Looks whether another program changed the file; a timer does so twice a second.
    void CheckDisk();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildDocks();
    // Copy, paste, turn, fit and the context menu (editor_drawing.cpp).
    void BuildDrawingActions(QMenu* editMenu, QMenu* viewMenu);
    void CopySelection();
    void Paste();
    void DuplicateSelection();
    void TurnSelection(bool mirror);
    void ShowAll();
    void ShowContextMenu(QPoint globalPosition);
    void ScrollTo(QPoint before, QPoint after);
    // Makes `edit` an undo step under `caption`; a refused edit says why in the status bar.
    bool Perform(const QString& caption, const DocumentEdit& edit);
    void Draw(EditorTool tool, const std::vector<GridPoint>& points);
    void MoveSelection(int dx, int dy, bool byArrow);
    void DeleteSelection();
    void RefreshFindings();
    void RefreshOutputs();
    void ReloadFromDisk();
    void ShowDiskBar(const QString& text, bool canReload);
    void ShowTitle();
    // After a save: the window and the panel take the file as written.
    void Saved();
    // A save refused at `refused`: asks for another name; true when saved there.
    bool OfferAnotherName(const std::filesystem::path& refused, const std::string& reason, const QString& caption);

    std::unique_ptr<EditorModel> model_;
    PlanCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QUndoStack* undoStack_ = nullptr;
    PropertyPanel* properties_ = nullptr;
    QListWidget* findings_ = nullptr;
    QTableWidget* outputs_ = nullptr;
    QLabel* mousePlace_ = nullptr;
    QWidget* diskBar_ = nullptr;
    QLabel* diskNote_ = nullptr;
    QWidget* reloadButton_ = nullptr;
    // The other program's version the user chose to replace ("keep mine"),
    // and the one the bar was shown for.
    std::optional<FileStamp> replacing_;
    std::optional<FileStamp> announced_;
    std::function<void(const std::filesystem::path&)> saved_;
    QMenu* contextMenu_ = nullptr;
    int pastes_ = 0;  // pastes of the clipboard's copies: each lands further off
    // What the docks show now: most edits (a move) leave both as they are.
    std::vector<std::pair<int, std::string>> shownFindings_;
    std::vector<std::string> shownOutputs_;
    std::size_t longestOutput_ = 0;  // bytes of the longest "treibt" text shown
};

}  // namespace stellpult
