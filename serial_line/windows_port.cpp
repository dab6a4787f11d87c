#include "windows_port.h"

#include <windows.h>

namespace stellpult {
namespace {

std::string WindowsReason(const std::string& device, DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return device + ": nicht vorhanden";
        case ERROR_ACCESS_DENIED:
            return device + ": belegt (ein anderes Programm benutzt es)";
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_NOT_CONNECTED:
            return device + ": Ger\u00E4t abgezogen?";
        default:
            return device + ": Systemfehler " + std::to_string(error);
    }
}

}  // namespace

std::unique_ptr<WindowsPort> WindowsPort::Open(const std::string& device, std::string& reason) {
    const std::string path = "\\\\.\\" + device;
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = WindowsReason(device, GetLastError());
        return nullptr;
    }
    if (!EscapeCommFunction(handle, CLRDTR) || !EscapeCommFunction(handle, CLRRTS) ||
        !EscapeCommFunction(handle, CLRBREAK)) {
        reason = WindowsReason(device, GetLastError());
        CloseHandle(handle);
        return nullptr;
    }
    std::unique_ptr<WindowsPort> port(new WindowsPort(handle, device));
    port->LinesAreLow();
    return port;
}

WindowsPort::~WindowsPort() { CloseHandle(static_cast<HANDLE>(handle_)); }

bool WindowsPort::Apply(Line line, bool high) {
    DWORD function = 0;
    switch (line) {
        case Line::Dtr:
            function = high ? SETDTR : CLRDTR;
            break;
        case Line::Rts:
            function = high ? SETRTS : CLRRTS;
            break;
        case Line::Txd:
            function = high ? SETBREAK : CLRBREAK;
            break;
    }
    if (EscapeCommFunction(static_cast<HANDLE>(handle_), function)) return true;
    lastError_ = GetLastError();
    return false;
}

bool WindowsPort::Sense(bool& high) {
    DWORD status = 0;
    if (!GetCommModemStatus(static_cast<HANDLE>(handle_), &status)) {
        lastError_ = GetLastError();
        return false;
    }
    high = (status & MS_CTS_ON) != 0;
    return true;
}

std::string WindowsPort::FailureReason() const {
    return "Leitung lie\u00DF sich nicht setzen: " + WindowsReason(device_, lastError_);
}

}  // namespace stellpult
