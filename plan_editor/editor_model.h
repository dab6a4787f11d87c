// The layout file the editor works on, and what the checker says about it
// now. Every edit goes through here, so that the findings and the output
// map are never older than the text: each change is followed by Changed().
#pragma once

#include <QObject>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "layout_check.h"
#include "layout_document.h"
#include "plan_geometry.h"

namespace stellpult {

class EditorModel : public QObject {
    Q_OBJECT
public:
    EditorModel(LayoutDocument document, std::filesystem::path path, QObject* parent = nullptr);

    const LayoutDocument& document() const { return document_; }
    const Layout& layout() const { return document_.Records(); }
    const std::filesystem::path& path() const { return path_; }
    const LayoutCheck& check() const { return check_; }
    const PlanGeometry& plan() const { return plan_; }

    // The element a file line (from 1) sets; nullopt for other lines.
    std::optional<ElementRef> ElementOfLine(int line) const;
    // The elements that a finding names by their line.
    const std::vector<ElementRef>& Concerned() const { return concerned_; }

    // Applies a change from the undo stack; returns its inverse.
    DocumentChange Apply(const DocumentChange& change);
    // Runs an edit; a made edit is followed by Changed(). The caller keeps
    // the returned undo.
    template <typename EditFunction>
    EditOutcome Edit(EditFunction&& edit) {
        EditOutcome outcome = edit(document_);
        if (outcome && !outcome.undo->Empty()) Refresh();
        return outcome;
    }

    // "" on success, else the reason (German).
    std::string Save();

signals:
    void Changed();

private:
    void Refresh();

    LayoutDocument document_;
    std::filesystem::path path_;
    LayoutCheck check_;
    PlanGeometry plan_;
    std::map<int, ElementRef> lineElements_;  // file line from 1
    std::vector<ElementRef> concerned_;
};

}  // namespace stellpult
