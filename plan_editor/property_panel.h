// The selected element's values, editable: its bits (with what else drives
// each), its key (with the checker's words about it), the section feeding a
// track, its name. With nothing selected: the layout's own settings.
#pragma once

#include <QWidget>
#include <functional>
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

using DocumentEdit = std::function<EditOutcome(LayoutDocument&)>;

class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    // `perform` makes an edit an undo step, under its caption.
    PropertyPanel(const EditorModel& model, const PlanCanvas& canvas,
                  std::function<void(const QString&, DocumentEdit)> perform, QWidget* parent = nullptr);

    void Refresh();

private:
    void ShowElement(ElementRef element);
    void ShowLayout();
    QString BitNote(ElementRef element, int bit) const;

    const EditorModel& model_;
    const PlanCanvas& canvas_;
    std::function<void(const QString&, DocumentEdit)> perform_;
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
    QLineEdit* name_;
    QWidget* layoutPart_;
    QLineEdit* title_;
    QSpinBox* scale_;
    QSpinBox* bytes_;
    QSpinBox* gridWidth_;
    QSpinBox* gridHeight_;
    QFormLayout* elementForm_;
};

}  // namespace stellpult
