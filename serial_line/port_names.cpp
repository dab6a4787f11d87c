#include "port_names.h"

namespace stellpult {

std::string DeviceForEntry(std::string_view entry, const LineSettings& settings) {
    std::string_view name = entry;
    if (name.ends_with(':')) name.remove_suffix(1);
    if (name != "COM1" && name != "COM2") return std::string(name);
    const std::string& device = name == "COM1" ? settings.com1Device : settings.com2Device;
    if (!device.empty()) return device;
#ifdef _WIN32
    return std::string(name);
#else
    return name == "COM1" ? "/dev/ttyS0" : "/dev/ttyS1";
#endif
}

bool IsSimulatedDevice(std::string_view device, std::string* tracePath) {
    if (device == "sim") {
        if (tracePath) tracePath->clear();
        return true;
    }
    if (!device.starts_with("sim:")) return false;
    if (tracePath) *tracePath = std::string(device.substr(4));
    return true;
}

}  // namespace stellpult
