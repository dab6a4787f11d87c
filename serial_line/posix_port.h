// A serial port on a POSIX system, driven through modem-control ioctls.
#pragma once

#include <memory>
#include <string>

#include "line_backend.h"

namespace stellpult {

class PosixPort : public LineBackend {
public:
    // Opens the device exclusively in raw mode and puts DTR, RTS and TXD at 0.
    static std::unique_ptr<PosixPort> Open(const std::string& device, std::string& reason);
    ~PosixPort() override;
    PosixPort(const PosixPort&) = delete;
    PosixPort& operator=(const PosixPort&) = delete;

    int descriptor() const { return fd_; }
    long systemCalls() const { return calls_; }

protected:
    bool Apply(Line line, bool high) override;
    std::string FailureReason() const override;
    bool Sense(bool& high) override;

private:
    PosixPort(int fd, std::string device) : fd_(fd), device_(std::move(device)) {}
    int fd_;
    std::string device_;
    int lastError_ = 0;
    long calls_ = 0;
};

// The German reason for a failed open of `device`, with a hint where one helps.
std::string OpenFailureReason(const std::string& device, int error);

}  // namespace stellpult
