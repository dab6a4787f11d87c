#include "port_line_library.h"

#include <cerrno>
#include <filesystem>

#include "port_names.h"
#include "precise_delay.h"
#include "stable_device_name.h"
#include "system_reason.h"

#ifdef _WIN32
#include "windows_port.h"
#else
#include "posix_port.h"
#endif

namespace stellpult {

PortLineLibrary::PortLineLibrary(LineSettings settings) : settings_(std::move(settings)) {}

PortLineLibrary::~PortLineLibrary() = default;

int PortLineLibrary::OpenPort(std::string_view name) {
    ClosePort();
    reason_.clear();
    const std::string device = DeviceForEntry(name, settings_);
    std::string tracePath;
    if (IsSimulatedDevice(device, &tracePath)) {
        auto chain = SimulatedChain::Open(tracePath, reason_);
        if (chain) {
            simulated_ = chain.get();
            simulated_->SetLatchListener(latchListener_);
            port_ = std::move(chain);
        }
    } else {
#ifdef _WIN32
        port_ = WindowsPort::Open(device, reason_);
#else
        port_ = PosixPort::Open(PathFor(device), reason_);
#endif
        if (port_) stableNames_.try_emplace(device, StableDeviceName(device));
    }
    if (openListener_ && port_) openListener_(true, simulated_ != nullptr);
    return port_ ? 1 : 0;
}

void PortLineLibrary::ClosePort() {
    if (!port_) return;
    simulated_ = nullptr;
    port_.reset();
    if (openListener_) openListener_(false, false);
}

bool PortLineLibrary::Set(Line line, int level) {
    if (!port_) return true;  // no port: the lines go nowhere, which is no failure
    if (port_->Set(line, level)) return true;
    reason_ = port_->reason();
    return false;
}

std::optional<int> PortLineLibrary::ReadReturn() {
    if (!port_) return 0;
    std::optional<int> level = port_->Read();
    if (!level) reason_ = port_->reason();
    return level;
}

void PortLineLibrary::Wait(double units) { WaitMicroseconds(units * settings_.delayUnitMicroseconds); }

std::string PortLineLibrary::DeviceFor(std::string_view name) const { return DeviceForEntry(name, settings_); }

std::string PortLineLibrary::PathFor(const std::string& device) const {
    const auto known = stableNames_.find(device);
    return known == stableNames_.end() ? device : known->second;
}

std::string PortLineLibrary::DeviceGone(std::string_view name) const {
    const std::string device = DeviceForEntry(name, settings_);
    std::string tracePath;
    if (IsSimulatedDevice(device, &tracePath)) return SimulatedChain::UnpluggedReason(tracePath);
#ifdef _WIN32
    return {};  // a COM port has no file to look for
#else
    const std::string path = PathFor(device);
    std::error_code error;
    if (std::filesystem::exists(path, error)) return {};
    return path + ": " + SystemReason(error ? error.value() : ENOENT);
#endif
}

void PortLineLibrary::SetPortDevices(std::string com1Device, std::string com2Device) {
    settings_.com1Device = std::move(com1Device);
    settings_.com2Device = std::move(com2Device);
}

void PortLineLibrary::SetLatchListener(SimulatedChain::LatchListener listener) {
    latchListener_ = std::move(listener);
    if (simulated_) simulated_->SetLatchListener(latchListener_);
}

}  // namespace stellpult
