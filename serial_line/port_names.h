// Which device a port-list entry such as "COM1:" stands for.
#pragma once

#include <string>
#include <string_view>

namespace stellpult {

// "COM1:" and "COM2:" name the device in STELLPULT_COM1 / STELLPULT_COM2 when
// set; else /dev/ttyS0 and /dev/ttyS1 (COM1 and COM2 on Windows). Any other
// name is taken as the device itself.
std::string DeviceForEntry(std::string_view entry);

// "sim" or "sim:PATH" opens the simulated register chain; PATH is its trace file.
bool IsSimulatedDevice(std::string_view device, std::string* tracePath = nullptr);

}  // namespace stellpult
