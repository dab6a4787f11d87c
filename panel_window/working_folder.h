// Which folder the panel works in: the one holding its layout files and
// paramet.txt. Decided once at start, before the first load:
//   1. the folder named on the command line (stellpult ORDNER);
//   2. else the current folder, if it holds paramet.txt or is neither the
//      home folder nor the root: a start from a terminal works where it is
//      started, as always;
//   3. else the folder of the last run, if it still exists: desktop menus
//      start programs in the home folder (some in the root);
//   4. else none yet, a first start from the menu: the user is offered a new
//      folder with the example layout (first_start.h); declined, the panel
//      works in the current folder.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace stellpult {

enum class FolderSource { Argument, Current, Remembered, NoneYet };

struct FolderClues {
    std::optional<std::filesystem::path> argument;
    std::filesystem::path current;
    std::filesystem::path home;
    std::optional<std::filesystem::path> remembered;
};

struct WorkingFolder {
    std::filesystem::path path;  // with NoneYet: the current folder
    FolderSource source = FolderSource::NoneYet;
};

WorkingFolder ChooseWorkingFolder(const FolderClues& clues);

struct FolderArgument {
    std::optional<std::filesystem::path> folder;  // made absolute
    QString error;                                // German, empty when the arguments are fine
};
// The one argument that is not an option ("-…"); the program's name first.
FolderArgument ParseFolderArgument(const QStringList& arguments);

// The folder of the last run, kept per user.
std::optional<std::filesystem::path> RememberedFolder();
void RememberFolder(const std::filesystem::path& folder);

// "~/Stellpult" for a folder below the home folder; else the path itself.
QString ShortFolderName(const QString& folder);

}  // namespace stellpult
