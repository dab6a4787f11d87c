#include "document_file.h"

#include <system_error>

#include "file_io.h"

namespace stellpult {

std::filesystem::path BackupPathOf(const std::filesystem::path& layoutFile) {
    std::filesystem::path backup = layoutFile;
    backup += ".bak";
    return backup;
}

std::filesystem::path RecoveryPathOf(const std::filesystem::path& layoutFile) {
    std::filesystem::path recovery = layoutFile;
    recovery += ".ungespeichert";
    return recovery;
}

std::string SaveRecoveryFile(const LayoutDocument& document, const std::filesystem::path& path) {
    return WriteCopyOf(path, RecoveryPathOf(path), document.Bytes());
}

std::optional<LayoutDocument> OpenLayoutDocument(const std::filesystem::path& path, std::string* reason) {
    const auto bytes = ReadWholeFile(path, reason);
    if (!bytes) return std::nullopt;
    return LayoutDocument(*bytes);
}

std::string SaveLayoutDocument(const LayoutDocument& document, const std::filesystem::path& path) {
    // Refused before anything is written: no backup of a file that stays as it is.
    if (std::string refused = WriteRefusal(path); !refused.empty()) return refused;
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        std::string reason;
        const auto previous = ReadWholeFile(path, &reason);
        if (!previous) return "Die bisherige Fassung lie\u00DF sich nicht lesen: " + reason;
        if (std::string failed = WriteCopyOf(path, BackupPathOf(path), *previous); !failed.empty()) {
            return "Die Sicherungskopie lie\u00DF sich nicht schreiben: " + failed;
        }
    }
    return ReplaceFile(path, document.Bytes());
}

}  // namespace stellpult
