#include "posix_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "system_reason.h"

namespace stellpult {

std::string OpenFailureReason(const std::string& device, int error) {
    std::string reason = device + ": " + SystemReason(error);
    if (error == EACCES || error == EPERM) {
        reason +=
            " \u2013 ist der Benutzer in der Gruppe \u201Edialout\u201C? (sudo usermod -aG dialout $USER, dann neu "
            "anmelden)";
    }
    return reason;
}

std::unique_ptr<PosixPort> PosixPort::Open(const std::string& device, std::string& reason) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = OpenFailureReason(device, errno);
        return nullptr;
    }
    const auto fail = [&](int error) {
        ::close(fd);
        reason = OpenFailureReason(device, error);
        return nullptr;
    };
    if (!::isatty(fd)) return fail(ENOTTY);
    // Exclusive: no second open of the tty, and no other program that locks it.
    if (::ioctl(fd, TIOCEXCL) != 0) return fail(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0) return fail(errno);
    ::cfmakeraw(&mode);
    mode.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(fd, TCSANOW, &mode) != 0) return fail(errno);
    // Opening a tty raises DTR and RTS; every line starts at 0.
    int bits = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &bits) != 0 || ::ioctl(fd, TIOCCBRK) != 0) return fail(errno);
    std::unique_ptr<PosixPort> port(new PosixPort(fd, device));
    port->LinesAreLow();
    return port;
}

PosixPort::~PosixPort() { ::close(fd_); }

bool PosixPort::Apply(Line line, bool high) {
    ++calls_;
    int result = 0;
    if (line == Line::Txd) {
        // The latch line is TXD itself: a break holds it at its active level.
        result = ::ioctl(fd_, high ? TIOCSBRK : TIOCCBRK);
    } else {
        int bits = line == Line::Dtr ? TIOCM_DTR : TIOCM_RTS;
        result = ::ioctl(fd_, high ? TIOCMBIS : TIOCMBIC, &bits);
    }
    if (result != 0) lastError_ = errno;
    return result == 0;
}

bool PosixPort::Sense(bool& high) {
    ++calls_;
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
        lastError_ = errno;
        return false;
    }
    high = (bits & TIOCM_CTS) != 0;
    return true;
}

std::string PosixPort::FailureReason() const {
    return device_ + ": Leitung lie\u00DF sich nicht setzen: " + SystemReason(lastError_);
}

}  // namespace stellpult
