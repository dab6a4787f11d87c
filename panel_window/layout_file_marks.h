// The file list shows what the checker finds: a layout it warns about is
// coloured and its tooltip lists the warnings; a file the panel cannot load
// is greyed and its tooltip says why. Loading itself stays as it is.
#pragma once

#include <QString>
#include <filesystem>

class QListWidget;

namespace stellpult {

enum class FileMark { Clean, Warned, Unloadable };

struct FileVerdict {
    FileMark mark = FileMark::Clean;
    QString tooltip;
};

// Long tooltips are read, not scanned: lines break between words at about
// this many characters.
inline constexpr int kTooltipColumns = 72;

// `text` with its long lines broken between words; a line broken this way
// goes on indented by two blanks.
QString WrappedForTooltip(const QString& text);

// What the list shows for the file `name` in `folder`.
FileVerdict JudgeLayoutFile(const std::filesystem::path& folder, const QString& name);

// Marks every entry of the list, whose names are the files of `folder`. The
// mark is also the entry's Qt::UserRole data.
void MarkLayoutFiles(QListWidget& list, const std::filesystem::path& folder);

}  // namespace stellpult
