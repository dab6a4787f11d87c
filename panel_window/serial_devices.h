// The machine's serial ports as the port dialog offers them.
#pragma once

#include <QList>
#include <QString>

namespace stellpult {

inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

struct SerialDevice {
    QString path;     // what the line library opens: the stable name where there is one
    QString details;  // what the system knows: kernel name, product, maker, serial number
};

// The ports Qt Serial Port finds, each under the link in `byIdFolder` that
// points to it: such a name stays the same whichever USB socket the adapter
// is plugged into, where /dev/ttyUSB0 may become /dev/ttyUSB1.
QList<SerialDevice> ListSerialDevices(const QString& byIdFolder = QString::fromLatin1(kSerialByIdFolder));

// The link in `byIdFolder` that resolves to `device`, else `device` itself.
QString StableNameFor(const QString& device, const QString& byIdFolder);

}  // namespace stellpult
