#include "port_devices.h"

#include "panel.h"
#include "qt_text.h"
#include "user_settings.h"

namespace stellpult {
namespace {

// "ports/COM1" for "COM1:".
QString Key(std::size_t entry) {
    QString name = QString::fromLatin1(kPortEntries[entry]);
    name.chop(1);
    return QStringLiteral("ports/") + name;
}

}  // namespace

PortDevices ReadStoredPortDevices() {
    const auto settings = OpenUserSettings();
    PortDevices devices;
    for (std::size_t i = 0; i < devices.size(); ++i) devices[i] = ToUtf8(settings->value(Key(i)).toString());
    return devices;
}

void StorePortDevices(const PortDevices& devices) {
    const auto settings = OpenUserSettings();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        settings->setValue(Key(i), FromUtf8(devices[i]));
    }
}

PortDevices EffectivePortDevices(const PortDevices& environment, const PortDevices& stored) {
    PortDevices devices;
    for (std::size_t i = 0; i < devices.size(); ++i) devices[i] = environment[i].empty() ? stored[i] : environment[i];
    return devices;
}

}  // namespace stellpult
