#include "remote_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "user_settings.h"

namespace stellpult {
namespace {

// The file holds the access code: for its user's eyes only.
void MakePrivate(const QSettings& settings) {
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Before the code is written: the file exists and is private already. Its
// writer keeps an existing file's permissions for the file that replaces it,
// so the code never lies in a file others may read, not even for a moment.
void MakePrivateBeforeWriting(const QSettings& settings) {
    const QString name = settings.fileName();
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.close();
        return;
    }
    MakePrivate(settings);
}

}  // namespace

RemoteSettings LoadRemoteSettings() {
    const auto settings = OpenUserSettings();
    RemoteSettings remote;
    remote.on = settings->value(QStringLiteral("Fernbedienung/an"), false).toBool();
    const int port = settings->value(QStringLiteral("Fernbedienung/port"), kDefaultRemotePort).toInt();
    if (port > 0 && port <= 65535) remote.port = static_cast<quint16>(port);
    remote.code = settings->value(QStringLiteral("Fernbedienung/code")).toString();
    remote.stopOnSilence = settings->value(QStringLiteral("Fernbedienung/reglerAnhalten"), true).toBool();
    // A file stored readable by others before is made private the first time it is read.
    if (!remote.code.isEmpty()) MakePrivate(*settings);
    return remote;
}

void StoreRemoteSettings(const RemoteSettings& remote) {
    const auto settings = OpenUserSettings();
    MakePrivateBeforeWriting(*settings);
    settings->setValue(QStringLiteral("Fernbedienung/an"), remote.on);
    settings->setValue(QStringLiteral("Fernbedienung/port"), remote.port);
    settings->setValue(QStringLiteral("Fernbedienung/code"), remote.code);
    settings->setValue(QStringLiteral("Fernbedienung/reglerAnhalten"), remote.stopOnSilence);
    settings->sync();
    MakePrivate(*settings);
}

}  // namespace stellpult
