// Which device stands behind "COM1:" and "COM2:": chosen by the user in the
// port dialog and kept per user (a USB adapter belongs to the computer, not to
// the layout folder that paramet.txt lives in); STELLPULT_COM1 and
// STELLPULT_COM2 go before the stored choice.
#pragma once

#include <array>
#include <string>

namespace stellpult {

// One device per port entry, in the port list's order ("COM1:", "COM2:").
// Empty: the system's own port; "sim": the simulated layout.
using PortDevices = std::array<std::string, 2>;

inline constexpr const char* kPortVariables[2] = {"STELLPULT_COM1", "STELLPULT_COM2"};
inline constexpr const char* kSimulatedDevice = "sim";

PortDevices ReadStoredPortDevices();
void StorePortDevices(const PortDevices& devices);

// The devices the line library uses: the environment's where it names one,
// else the stored ones.
PortDevices EffectivePortDevices(const PortDevices& environment, const PortDevices& stored);

}  // namespace stellpult
