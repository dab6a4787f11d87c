// What the devices button beside the port list does.
#pragma once

#include <functional>
#include <string>

#include "port_devices.h"

namespace stellpult {

class MainWindow;

// The button opens the port dialog; a confirmed change is stored, handed to
// the line library through `use`, and when the chosen entry now stands for
// another device, that entry is opened anew, as if picked again.
// `useDelay` is handed the delay unit the lines are to use after every
// confirmed dialog; `delayEnvironment` is what STELLPULT_DELAY_US said.
void ConnectPortDevicesDialog(MainWindow& window, PortDevices environment,
                              std::function<void(const PortDevices& effective)> use,
                              std::function<void(double microseconds)> useDelay = {},
                              std::string delayEnvironment = {});

}  // namespace stellpult
