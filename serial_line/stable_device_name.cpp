#include "stable_device_name.h"

#include <filesystem>
#include <system_error>

namespace stellpult {

std::string StableDeviceName(const std::string& device) {
#ifdef _WIN32
    return device;
#else
    namespace fs = std::filesystem;
    const fs::path byId = "/dev/serial/by-id";
    std::error_code error;
    if (fs::path(device).parent_path() == byId) return device;
    const fs::path target = fs::canonical(device, error);
    if (error) return device;
    for (const fs::directory_entry& link : fs::directory_iterator(byId, error)) {
        std::error_code linkError;
        if (fs::canonical(link.path(), linkError) == target && !linkError) return link.path().string();
    }
    return device;
#endif
}

}  // namespace stellpult
