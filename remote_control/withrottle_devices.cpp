#include "withrottle_devices.h"

#include <QSettings>

#include "user_settings.h"

namespace stellpult {
namespace {

const QString kGroup = QStringLiteral("TelefonApps/zugelassen");

}  // namespace

WiThrottleDevices::WiThrottleDevices(bool stored, QObject* parent) : QObject(parent), stored_(stored) {
    if (!stored_) return;
    const auto settings = OpenUserSettings();
    const int count = settings->beginReadArray(kGroup);
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const QString id = settings->value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) remembered_[id] = settings->value(QStringLiteral("name")).toString();
    }
    settings->endArray();
}

bool WiThrottleDevices::IsAllowed(const QString& id) const {
    return !id.isEmpty() && (remembered_.count(id) != 0 || thisRun_.count(id) != 0);
}

void WiThrottleDevices::Allow(const QString& id, const QString& name) {
    if (id.isEmpty()) return;
    remembered_[id] = name;
    Store();
    emit Changed();
}

void WiThrottleDevices::Remove(const QString& id) {
    if (remembered_.erase(id) == 0) return;
    Store();
    emit Changed();
}

void WiThrottleDevices::AllowForThisRun(const QString& id) {
    if (id.isEmpty()) return;
    thisRun_.insert(id);
    emit Changed();
}

void WiThrottleDevices::Store() const {
    if (!stored_) return;
    const auto settings = OpenUserSettings();
    settings->remove(kGroup);
    settings->beginWriteArray(kGroup, static_cast<int>(remembered_.size()));
    int i = 0;
    for (const auto& [id, name] : remembered_) {
        settings->setArrayIndex(i++);
        settings->setValue(QStringLiteral("id"), id);
        settings->setValue(QStringLiteral("name"), name);
    }
    settings->endArray();
    settings->sync();
}

}  // namespace stellpult
