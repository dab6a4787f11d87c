// What the devices button beside the port list does.
#pragma once

#include <functional>

#include "port_devices.h"

namespace stellpult {

class MainWindow;

// The button opens the port dialog; a confirmed change is stored, handed to
// the line library through `use`, and when the chosen entry now stands for
// another device, that entry is opened anew, as if picked again.
void ConnectPortDevicesDialog(MainWindow& window, PortDevices environment,
                              std::function<void(const PortDevices& effective)> use);

}  // namespace stellpult
