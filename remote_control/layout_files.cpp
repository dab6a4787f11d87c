#include "layout_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <system_error>
#include <vector>

#include "file_io.h"
#include "layout_check.h"
#include "layout_name.h"
#include "qt_text.h"

namespace stellpult {
namespace {

namespace fs = std::filesystem;

// As the window's list: the names matching "*.txt", in name order.
std::vector<std::string> TextFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.ends_with(".txt") && it->is_regular_file(error)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QJsonObject Judged(const fs::path& folder, const std::string& name) {
    QJsonObject file{{QStringLiteral("name"), FromUtf8(name)}};
    std::string reason = LayoutNameProblem(folder, name);
    std::optional<std::string> bytes;
    if (reason.empty()) bytes = ReadWholeFile(folder / name, &reason);
    if (!bytes) {
        file.insert(QStringLiteral("mark"), QStringLiteral("unloadable"));
        file.insert(QStringLiteral("warnings"), 0);
        file.insert(QStringLiteral("reason"), FromUtf8(reason));
        return file;
    }
    int warnings = 0;
    for (const Finding& finding : EveryFinding(CheckLayout(*bytes))) warnings += finding.severity == Severity::Warning;
    file.insert(QStringLiteral("mark"), warnings > 0 ? QStringLiteral("warned") : QStringLiteral("clean"));
    file.insert(QStringLiteral("warnings"), warnings);
    file.insert(QStringLiteral("reason"), QString());
    return file;
}

}  // namespace

QByteArray FilesMessage(const fs::path& folder) {
    QJsonArray files;
    for (const std::string& name : TextFiles(folder)) files.append(Judged(folder, name));
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("files")}, {QStringLiteral("files"), files}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

bool ListedLayoutFile(const fs::path& folder, const std::string& name) {
    const std::vector<std::string> names = TextFiles(folder);
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace stellpult
