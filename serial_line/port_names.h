// Which device a port-list entry such as "COM1:" stands for.
#pragma once

#include <string>
#include <string_view>

#include "line_settings.h"

namespace stellpult {

// "COM1:" and "COM2:" name the device the settings give them, else the
// system's own port. Any other name is taken as the device itself.
std::string DeviceForEntry(std::string_view entry, const LineSettings& settings);

// "sim" or "sim:PATH" opens the simulated register chain; PATH is its trace file.
bool IsSimulatedDevice(std::string_view device, std::string* tracePath = nullptr);

}  // namespace stellpult
