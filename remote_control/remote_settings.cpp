#include "remote_settings.h"

#include <QFile>
#include <QSettings>

#include "user_settings.h"

namespace stellpult {
namespace {

// The file holds the access code: for its user's eyes only.
void MakePrivate(const QSettings& settings) {
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    settings->setValue(QStringLiteral("Fernbedienung/an"), remote.on);
    settings->setValue(QStringLiteral("Fernbedienung/port"), remote.port);
    settings->setValue(QStringLiteral("Fernbedienung/code"), remote.code);
    settings->setValue(QStringLiteral("Fernbedienung/reglerAnhalten"), remote.stopOnSilence);
    settings->sync();
    MakePrivate(*settings);
}

}  // namespace stellpult
