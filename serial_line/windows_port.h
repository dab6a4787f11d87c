// A serial port on Windows, driven through EscapeCommFunction.
#pragma once

#include <memory>
#include <string>

#include "line_backend.h"

namespace stellpult {

class WindowsPort : public LineBackend {
public:
    static std::unique_ptr<WindowsPort> Open(const std::string& device, std::string& reason);
    ~WindowsPort() override;
    WindowsPort(const WindowsPort&) = delete;
    WindowsPort& operator=(const WindowsPort&) = delete;

protected:
    bool Apply(Line line, bool high) override;
    std::string FailureReason() const override;
    bool Sense(bool& high) override;

private:
    WindowsPort(void* handle, std::string device) : handle_(handle), device_(std::move(device)) {}
    void* handle_;
    std::string device_;
    unsigned long lastError_ = 0;
};

}  // namespace stellpult
