// The name under which a serial device comes back after it was unplugged.
#pragma once

#include <string>

namespace stellpult {

// The link in /dev/serial/by-id that points to `device` (a USB adapter's
// name from its maker and serial number, the same in any socket), `device`
// itself when it has none or is such a link already.
std::string StableDeviceName(const std::string& device);

}  // namespace stellpult
