// The addresses under which phones on the home network reach this computer.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

namespace stellpult {

// The address to show to phones: one of HomeListenAddresses(), a private
// IPv4 one first; the loopback when there is none.
QHostAddress HomeNetworkAddress();

// Loopback, private IPv4 ranges, link-local and unique-local IPv6: a home
// network's addresses, which the internet does not route to. Public ones are not.
bool IsHomeNetworkAddress(const QHostAddress& address);

// Where the remote control listens by default: the loopback, then every
// home network address of an interface that is up.
QList<QHostAddress> HomeListenAddresses();

// The host part of an address to show for a server listening on
// `listening`: its loopback when that is all it listens on, else
// HomeNetworkAddress(); an IPv6 one in brackets.
QString ShownHost(const QList<QHostAddress>& listening);

// Every host under which a phone reaches a server listening on `listening`,
// `shown` (from ShownHost) first: each address it listens on but the
// loopback, unless that is all there is, and but IPv6 link-local ones (a
// browser takes no interface name in an address); then `hostName` when not
// empty. IPv6 ones in brackets.
QStringList ReachableHosts(const QString& shown, const QList<QHostAddress>& listening, const QString& hostName);

// "NAME.local" while this computer's name is announced on the home network
// (an mDNS daemon runs), else empty.
QString AnnouncedHostName();

}  // namespace stellpult
