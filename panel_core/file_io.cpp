#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "system_reason.h"

namespace stellpult {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string ReasonOf(const std::error_code& error) {
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category()) return SystemReason(condition.value());
    return error.message();
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        if (reason) *reason = SystemReason(EISDIR);
        return std::nullopt;
    }
    errno = 0;
    File file(std::fopen(path.string().c_str(), "rb"));
    if (!file) {
        if (reason) *reason = SystemReason(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) {
        if (reason) *reason = SystemReason(errno ? errno : EIO);
        return std::nullopt;
    }
    return bytes;
}

std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = path;
    temporary += ".neu";
    errno = 0;
    File file(std::fopen(temporary.string().c_str(), "wb"));
    if (!file) return SystemReason(errno);
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fflush(file.get()) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(file.release()) == 0;
    const int closeError = errno;
    std::error_code error;
    if (!written || !closed) {
        std::filesystem::remove(temporary, error);
        return SystemReason(!written ? (writeError ? writeError : EIO) : (closeError ? closeError : EIO));
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return ReasonOf(error);
    }
    return {};
}

}  // namespace stellpult
