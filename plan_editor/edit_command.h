// One undo step: an edit the document made, kept as the change that takes
// it back; undoing it yields the change that makes it again.
#pragma once

#include <QUndoCommand>
#include <vector>

#include "layout_document.h"

namespace stellpult {

class EditorModel;

class EditCommand : public QUndoCommand {
public:
    // `undo` is what the made edit returned: the first redo() does nothing.
    EditCommand(EditorModel& model, const QString& text, DocumentChange undo);
    void undo() override;
    void redo() override;

protected:
    EditorModel& model_;
    DocumentChange undo_;
    DocumentChange redo_;
    bool made_ = true;
};

// Moves by the arrow keys: consecutive moves of the same selection are one
// undo step.
class ArrowMoveCommand : public EditCommand {
public:
    ArrowMoveCommand(EditorModel& model, std::vector<ElementRef> selection, DocumentChange undo);
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    static constexpr int kId = 1;
    std::vector<ElementRef> selection_;
};

}  // namespace stellpult
