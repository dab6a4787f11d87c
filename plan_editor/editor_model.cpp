#include "editor_model.h"

#include <algorithm>

#include "document_file.h"

namespace stellpult {

EditorModel::EditorModel(LayoutDocument document, std::filesystem::path path, QObject* parent)
    : QObject(parent), document_(std::move(document)), path_(std::move(path)) {
    if (StampOf(path_).exists) Know(document_.Bytes());
    Refresh();
}

void EditorModel::Know(std::string bytes) {
    knownStamp_ = StampOf(path_);
    knownBytes_ = std::move(bytes);
}

bool EditorModel::Exists(ElementRef element) const {
    const Layout& l = layout();
    const auto within = [&](std::size_t count) {
        return element.index >= 0 && static_cast<std::size_t>(element.index) < count;
    };
    switch (element.kind) {
        case ElementKind::Track:
            return within(l.tracks().size());
        case ElementKind::Section:
            return within(l.sections().size());
        case ElementKind::Turnout:
            return within(l.turnouts().size());
        case ElementKind::Throttle:
            return within(l.throttles().size());
        case ElementKind::Route:
            return within(l.routes().size());
        case ElementKind::AllOffButton:
        case ElementKind::ResetButton:
            return element.index == 0;  // always there, at the design place without a line
        default:
            return false;
    }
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

std::string EditorModel::Save() {
    std::string reason = SaveLayoutDocument(document_, path_);
    if (reason.empty()) {
        Know(document_.Bytes());
        std::error_code ignored;
        std::filesystem::remove(RecoveryPathOf(path_), ignored);
    }
    return reason;
}

std::string EditorModel::SaveAs(const std::filesystem::path& path) {
    std::string reason = SaveLayoutDocument(document_, path);
    if (!reason.empty()) return reason;
    path_ = path;
    Know(document_.Bytes());
    return {};
}

void EditorModel::Reload(LayoutDocument document) {
    document_ = std::move(document);
    Know(document_.Bytes());
    Refresh();
}

void EditorModel::ReplaceDocument(LayoutDocument document) {
    document_ = std::move(document);
    Refresh();
}

EditorModel::Disk EditorModel::CheckDisk() {
    const FileStamp now = StampOf(path_);
    if (now == knownStamp_) return Disk::AsKnown;
    if (!now.exists) return knownBytes_ ? Disk::Gone : Disk::AsKnown;
    const std::optional<std::string> bytes = ReadWholeFile(path_);
    if (bytes && bytes == knownBytes_) {
        knownStamp_ = now;  // touched, or written back as it was
        return Disk::AsKnown;
    }
    return Disk::Changed;
}

std::string EditorModel::SaveRecovery() const { return SaveRecoveryFile(document_, path_); }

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
