// The address under which phones on the home network reach this computer.
#pragma once

#include <QHostAddress>

namespace stellpult {

// The first IPv4 address of a network interface that is up and not the
// loopback, private ranges first; the loopback when there is none.
QHostAddress HomeNetworkAddress();

}  // namespace stellpult
