#include "local_address.h"

#include <QNetworkInterface>

namespace stellpult {
namespace {

bool PrivateRange(const QHostAddress& a) {
    return a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16) ||
           a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12);
}

}  // namespace

QHostAddress HomeNetworkAddress() {
    QHostAddress other;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() || a.isLinkLocal()) continue;
            if (PrivateRange(a)) return a;
            if (other.isNull()) other = a;
        }
    }
    return other.isNull() ? QHostAddress(QHostAddress::LocalHost) : other;
}

}  // namespace stellpult
