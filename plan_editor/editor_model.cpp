#include "editor_model.h"

#include <algorithm>

#include "document_file.h"

namespace stellpult {

EditorModel::EditorModel(LayoutDocument document, std::filesystem::path path, QObject* parent)
    : QObject(parent), document_(std::move(document)), path_(std::move(path)) {
    Refresh();
}

std::optional<ElementRef> EditorModel::ElementOfLine(int line) const {
    const auto found = lineElements_.find(line);
    if (found == lineElements_.end()) return std::nullopt;
    return found->second;
}

DocumentChange EditorModel::Apply(const DocumentChange& change) {
    DocumentChange inverse = document_.Apply(change);
    Refresh();
    return inverse;
}

std::string EditorModel::Save() { return SaveLayoutDocument(document_, path_); }

void EditorModel::Refresh() {
    // The checker reads the bytes as stellpult-check and the file list do.
    check_ = CheckLayout(document_.Bytes());
    plan_ = ComputePlanGeometry(document_.Records());
    lineElements_.clear();
    for (const ElementRef& element : document_.ElementsInLineOrder()) {
        if (const auto line = document_.LineOf(element)) lineElements_[static_cast<int>(*line) + 1] = element;
    }
    concerned_.clear();
    for (const Finding& finding : check_.findings) {
        const auto element = ElementOfLine(finding.line);
        if (element && std::find(concerned_.begin(), concerned_.end(), *element) == concerned_.end()) {
            concerned_.push_back(*element);
        }
    }
    emit Changed();
}

}  // namespace stellpult
