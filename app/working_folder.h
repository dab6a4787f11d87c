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

#include <filesystem>
#include <functional>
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

// The folder of the last run, kept per user.
std::optional<std::filesystem::path> RememberedFolder();
void RememberFolder(const std::filesystem::path& folder);

// What a first start does: the folder to work in, or nothing when the user
// declined (the panel then works in the current folder and asks next time).
using FolderOffer = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& home)>;

// The folder to work in, by the rule above, remembered for the next run.
// Without an offer a first start works in the current folder.
std::filesystem::path DecideWorkingFolder(const std::optional<std::filesystem::path>& argument,
                                          const FolderOffer& offer);

}  // namespace stellpult
