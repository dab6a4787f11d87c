#include "working_folder.h"

#include <QDir>
#include <QFile>
#include <system_error>

#include "user_settings.h"

namespace stellpult {
namespace {

namespace fs = std::filesystem;

const QString kFolderKey = QStringLiteral("workingFolder");

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

}  // namespace

WorkingFolder ChooseWorkingFolder(const FolderClues& clues) {
    if (clues.argument) return {*clues.argument, FolderSource::Argument};
    std::error_code error;
    if (fs::is_regular_file(clues.current / "paramet.txt", error)) return {clues.current, FolderSource::Current};
    const bool homeOrRoot = SameFolder(clues.current, clues.home) || clues.current == clues.current.root_path();
    if (!homeOrRoot) return {clues.current, FolderSource::Current};
    if (clues.remembered && fs::is_directory(*clues.remembered, error)) {
        return {*clues.remembered, FolderSource::Remembered};
    }
    return {clues.current, FolderSource::NoneYet};
}

std::optional<fs::path> RememberedFolder() {
    const QString folder = OpenUserSettings()->value(kFolderKey).toString();
    if (folder.isEmpty()) return std::nullopt;
    return fs::path(QFile::encodeName(folder).toStdString());
}

void RememberFolder(const fs::path& folder) {
    // Every write replaces the file and waits for the disk (tens of ms); a
    // service starts in the same folder every time, before its first latch.
    if (RememberedFolder() == folder) return;
    OpenUserSettings()->setValue(kFolderKey, QFile::decodeName(folder.string().c_str()));
}

fs::path DecideWorkingFolder(const std::optional<fs::path>& argument, const FolderOffer& offer) {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    const fs::path home(QFile::encodeName(QDir::homePath()).toStdString());
    const WorkingFolder chosen = ChooseWorkingFolder({argument, current, home, RememberedFolder()});
    fs::path folder = chosen.path;
    if (chosen.source == FolderSource::NoneYet) {
        const std::optional<fs::path> offered = offer ? offer(home) : std::nullopt;
        if (!offered) return folder;  // declined: here, as always, and asked again next time
        folder = *offered;
    }
    RememberFolder(folder);
    return folder;
}

}  // namespace stellpult
