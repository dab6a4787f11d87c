// The selected element's values, editable: its bits (with what else drives
// each), its key (with the checker's words about it), the section feeding a
// track, its name. With nothing selected: the layout's own settings.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "layout_document.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace stellpult {

class EditorModel;
class PlanCanvas;
class PointFields;

using DocumentEdit = std::function<EditOutcome(LayoutDocument&)>;

class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    // `perform` makes an edit an undo step, under its caption; false when
    // the edit was refused.
    using Perform = std::function<bool(const QString&, DocumentEdit)>;
    PropertyPanel(const EditorModel& model, const PlanCanvas& canvas, Perform perform, QWidget* parent = nullptr);

    // Shows the selection's values as the document holds them now; what was
    // typed and not yet committed is dropped.
    void Refresh();
    // Commits what was typed into a field and not yet committed (no Enter,
    // focus still there). Called before anything else changes the document
    // or the selection, so that the typing goes to the element it was meant for.
    void CommitPending();

private:
    // The element the fields show, while it still exists; nullopt while
    // they show the layout's settings. Every field's edit goes here, never
    // to the canvas's selection of the moment, which may have changed since.
    std::optional<ElementRef> Shown() const;
    // Makes the edit; a refused one puts the document's values back.
    void Edit(const QString& caption, DocumentEdit edit);
    // The constructor's parts.
    QWidget* BuildElementPart();
    QWidget* BuildLayoutPart();
    void ConnectElementEdits();
    void ConnectLayoutEdits();
    void CommitKey();
    void CommitName();
    void CommitTitle();
    void ShowElement(ElementRef element);
    void ShowLayout();
    QString BitNote(ElementRef element, int bit) const;

    const EditorModel& model_;
    const PlanCanvas& canvas_;
    Perform perform_;
    std::optional<ElementRef> shown_;
    bool refreshing_ = false;
    QLabel* heading_;
    QWidget* elementPart_;
    QSpinBox* firstBit_;
    QSpinBox* secondBit_;
    QLabel* firstNote_;
    QLabel* secondNote_;
    QPushButton* freeBits_;
    QLineEdit* key_;
    QComboBox* freeKeys_;  // the element's key and the keys no other element has
    QLabel* keyNote_;
    QComboBox* feed_;
    QLabel* routeParts_;  // a route's parts, one a line
    QLineEdit* name_;
    PointFields* points_;
    QWidget* layoutPart_;
    QLineEdit* title_;
    QSpinBox* scale_;
    QSpinBox* bytes_;
    QSpinBox* gridWidth_;
    QSpinBox* gridHeight_;
    QFormLayout* elementForm_;
};

}  // namespace stellpult
