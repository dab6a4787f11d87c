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

FolderArgument ParseFolderArgument(const QStringList& arguments) {
    FolderArgument result;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1Char('-'))) continue;
        if (result.folder) {
            result.error = QStringLiteral("stellpult: nur ein Ordner erwartet");
            return result;
        }
        fs::path folder = fs::absolute(fs::path(QFile::encodeName(argument).toStdString())).lexically_normal();
        if (folder.filename().empty() && folder != folder.root_path()) folder = folder.parent_path();  // "ordner/"
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            result.error = QStringLiteral("stellpult: %1 ist kein Ordner").arg(argument);
            return result;
        }
        result.folder = folder;
    }
    return result;
}

std::optional<fs::path> RememberedFolder() {
    const QString folder = OpenUserSettings()->value(kFolderKey).toString();
    if (folder.isEmpty()) return std::nullopt;
    return fs::path(QFile::encodeName(folder).toStdString());
}

void RememberFolder(const fs::path& folder) {
    OpenUserSettings()->setValue(kFolderKey, QFile::decodeName(folder.string().c_str()));
}

QString ShortFolderName(const QString& folder) {
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    const QString native = QDir::toNativeSeparators(folder);
    if (native == home) return QStringLiteral("~");
    if (native.startsWith(home + QDir::separator())) return QStringLiteral("~") + native.mid(home.size());
    return native;
}

}  // namespace stellpult
