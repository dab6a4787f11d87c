#include "layout_name.h"

namespace stellpult {

bool LayoutNamePasses(const std::filesystem::path& directory, const std::string& name) {
#ifdef _WIN32
    constexpr const char* kRefused = "/\\:*?<>\"";
#else
    constexpr const char* kRefused = "/\\*?";
#endif
    if (name.empty() || name.find_first_of(kRefused) != std::string::npos || name.front() == '.') {
        return false;
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (entries->path().filename().string() == name) return entries->is_regular_file(error);
    }
    return false;
}

}  // namespace stellpult
