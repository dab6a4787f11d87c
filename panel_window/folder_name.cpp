#include "folder_name.h"

#include <QDir>

namespace stellpult {

QString ShortFolderName(const QString& folder) {
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    const QString native = QDir::toNativeSeparators(folder);
    if (native == home) return QStringLiteral("~");
    if (native.startsWith(home + QDir::separator())) return QStringLiteral("~") + native.mid(home.size());
    return native;
}

}  // namespace stellpult
