#include "edit_command.h"

#include "editor_model.h"

namespace stellpult {

EditCommand::EditCommand(EditorModel& model, const QString& text, DocumentChange undo)
    : QUndoCommand(text), model_(model), undo_(std::move(undo)) {}

void EditCommand::undo() { redo_ = model_.Apply(undo_); }

void EditCommand::redo() {
    if (made_) {
        made_ = false;
        return;
    }
    undo_ = model_.Apply(redo_);
}

ArrowMoveCommand::ArrowMoveCommand(EditorModel& model, std::vector<ElementRef> selection, DocumentChange undo)
    : EditCommand(model, QStringLiteral("Verschieben"), std::move(undo)), selection_(std::move(selection)) {}

bool ArrowMoveCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const ArrowMoveCommand*>(other);
    if (next->selection_ != selection_) return false;
    undo_ = UndoBoth(undo_, next->undo_);
    return true;
}

}  // namespace stellpult
