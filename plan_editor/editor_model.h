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
#include "file_io.h"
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

    // Whether `element` is in the layout now (an undo may have taken it away).
    bool Exists(ElementRef element) const;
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

    // "" on success, else the reason (German). The file's version on disk
    // is then the one this editor knows.
    std::string Save();
    // Saves under another name, which the model works on from then on.
    std::string SaveAs(const std::filesystem::path& path);
    // The document as another program left the file; the file's version
    // on disk is then the one this editor knows.
    void Reload(LayoutDocument document);
    // The document from another source (a recovery file): unsaved.
    void ReplaceDocument(LayoutDocument document);

    // What another program did to the file since this editor opened or
    // saved it. A new time with the same bytes counts as nothing.
    enum class Disk { AsKnown, Changed, Gone };
    Disk CheckDisk();
    // The stamp of the version on disk now, for "keep my version".
    FileStamp DiskStamp() const { return StampOf(path_); }

    // Unsaved work kept beside the layout, never over it (document_file.h).
    std::string SaveRecovery() const;

signals:
    void Changed();

private:
    void Refresh();

    void Know(std::string bytes);

    LayoutDocument document_;
    std::filesystem::path path_;
    FileStamp knownStamp_;
    std::optional<std::string> knownBytes_;  // nullopt: no file yet
    LayoutCheck check_;
    PlanGeometry plan_;
    std::map<int, ElementRef> lineElements_;  // file line from 1
    std::vector<ElementRef> concerned_;
};

}  // namespace stellpult
