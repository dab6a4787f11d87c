#include "serial_devices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace stellpult {

QString StableNameFor(const QString& device, const QString& byIdFolder) {
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) return device;
    const QDir links(byIdFolder);
    for (const QFileInfo& link :
         links.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == target) return link.absoluteFilePath();
    }
    return device;
}

QList<SerialDevice> ListSerialDevices(const QString& byIdFolder) {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
#ifdef _WIN32
        const QString path = port.portName();  // "COM3"
#else
        const QString path = StableNameFor(port.systemLocation(), byIdFolder);
#endif
        QStringList details;
        if (path != port.systemLocation() && path != port.portName()) details << port.portName();
        for (const QString& known : {port.description(), port.manufacturer()}) {
            if (!known.isEmpty() && !details.contains(known)) details << known;
        }
        if (!port.serialNumber().isEmpty()) details << QStringLiteral("Seriennr. ") + port.serialNumber();
        devices.append({path, details.join(QStringLiteral(", "))});
    }
    return devices;
}

}  // namespace stellpult
