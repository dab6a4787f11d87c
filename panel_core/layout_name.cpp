#include "layout_name.h"

#include "settings_file.h"

namespace stellpult {

std::string LayoutNameProblem(const std::filesystem::path& directory, const std::string& name) {
#ifdef _WIN32
    constexpr const char* kRefused = "/\\:*?<>\"";
#else
    constexpr const char* kRefused = "/\\*?";
#endif
    const std::string quoted = "\u201E" + name + "\u201C";
    if (name == kSettingsFileName) return quoted + " ist die Datei der Einstellungen, keine Konfigurationsdatei";
    if (name.empty() || name.find_first_of(kRefused) != std::string::npos || name.front() == '.') {
        return quoted + " ist kein Name einer Konfigurationsdatei (kein / \\ * ? und kein Punkt vorn)";
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (entries->path().filename().string() != name) continue;
        if (entries->is_regular_file(error)) return {};
        return quoted + " ist keine gew\u00F6hnliche Datei";
    }
    return quoted + " gibt es im Ordner nicht";
}

}  // namespace stellpult
