#include "local_address.h"

#include <algorithm>

#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>

namespace stellpult {
namespace {

bool PrivateRange(const QHostAddress& a) {
    return a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16) ||
           a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12);
}

bool UniqueLocal(const QHostAddress& a) { return a.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7); }

template <typename Use>
void ForEachUpAddress(Use use) {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) use(entry.ip());
    }
}

QString HostInAddress(const QHostAddress& host) {
    return host.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + host.toString() + QLatin1Char(']')
                                                             : host.toString();
}

}  // namespace

QHostAddress HomeNetworkAddress() {
    // One the remote control listens on: a private IPv4 address first, then
    // any other home-network one, then the loopback.
    QHostAddress other;
    QHostAddress found;
    ForEachUpAddress([&](const QHostAddress& a) {
        if (!found.isNull() || a.isLoopback() || !IsHomeNetworkAddress(a)) return;
        if (a.protocol() == QAbstractSocket::IPv4Protocol && PrivateRange(a))
            found = a;
        else if (other.isNull() || (other.isLinkLocal() && !a.isLinkLocal()))
            other = a;
    });
    if (!found.isNull()) return found;
    return other.isNull() ? QHostAddress(QHostAddress::LocalHost) : other;
}

bool IsHomeNetworkAddress(const QHostAddress& address) {
    QHostAddress a = address;
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);  // ::ffff:192.168.1.2 is 192.168.1.2
    if (mapped) a = QHostAddress(v4);
    return a.isLoopback() || a.isLinkLocal() || PrivateRange(a) || UniqueLocal(a);
}

QList<QHostAddress> HomeListenAddresses() {
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
    ForEachUpAddress([&](const QHostAddress& a) {
        if (IsHomeNetworkAddress(a) && !a.isLoopback()) addresses.append(a);
    });
    return addresses;
}

QString ShownHost(const QList<QHostAddress>& listening) {
    const bool loopbackOnly = listening.size() == 1 && listening.front().isLoopback();
    return HostInAddress(loopbackOnly ? listening.front() : HomeNetworkAddress());
}

QStringList ReachableHosts(const QString& shown, const QList<QHostAddress>& listening, const QString& hostName) {
    const bool loopbackOnly =
        std::all_of(listening.begin(), listening.end(), [](const QHostAddress& a) { return a.isLoopback(); });
    QStringList hosts{shown};
    for (const QHostAddress& address : listening) {
        if (address.isLoopback() && !loopbackOnly) continue;
        if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal()) continue;
        const QString host = HostInAddress(address);
        if (!hosts.contains(host)) hosts.append(host);
    }
    if (!hostName.isEmpty() && !hosts.contains(hostName)) hosts.append(hostName);
    return hosts;
}

QString AnnouncedHostName() {
    // Avahi's socket: the daemon that answers for NAME.local on the home network.
    if (!QFileInfo::exists(QStringLiteral("/run/avahi-daemon/socket"))) return {};
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QString() : name + QStringLiteral(".local");
}

}  // namespace stellpult
