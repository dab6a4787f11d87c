#include "file_io.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "system_reason.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_descriptor.h"
#endif

namespace stellpult {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr const char* kNotARegularFile = "keine normale Datei (ein Ger\u00E4t, eine FIFO oder ein Socket)";

std::string TooLarge() { return "zu gro\u00DF (mehr als " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB)"; }

std::optional<std::string> Refuse(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return std::nullopt;
}

}  // namespace

std::string ReasonOf(const std::error_code& error) {
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category()) return SystemReason(condition.value());
    return error.message();
}

#ifndef _WIN32
namespace {

// Only a regular file: anything else could block (a FIFO with no writer),
// never end (/dev/zero) or act on being opened (a serial port raises DTR).
std::optional<std::string> RefusalOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return SystemReason(EISDIR);
    if (!S_ISREG(info.st_mode)) return std::string(kNotARegularFile);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) return TooLarge();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Refuse(reason, SystemReason(errno));
    if (auto refused = RefusalOf(info)) return Refuse(reason, *refused);
    // Not blocking, and checked again on what was opened: the name may have
    // been replaced by a FIFO or device since.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return Refuse(reason, SystemReason(errno));
    if (::fstat(file.fd, &info) != 0) return Refuse(reason, SystemReason(errno));
    if (auto refused = RefusalOf(info)) return Refuse(reason, *refused);

    // Read at most one byte past the limit: a file that grew meanwhile is refused too.
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Refuse(reason, SystemReason(errno));
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kMaxFileBytes) return Refuse(reason, TooLarge());
    }
}
#else
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return Refuse(reason, ReasonOf(error));
    if (std::filesystem::is_directory(status)) return Refuse(reason, SystemReason(EISDIR));
    if (!std::filesystem::is_regular_file(status)) return Refuse(reason, kNotARegularFile);
    errno = 0;
    File file(std::fopen(path.string().c_str(), "rb"));
    if (!file) return Refuse(reason, SystemReason(errno));
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        if (bytes.size() > kMaxFileBytes) return Refuse(reason, TooLarge());
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) return Refuse(reason, SystemReason(errno ? errno : EIO));
    return bytes;
}
#endif

std::optional<std::string> ReadWholeStream(std::istream& in, std::string* reason) {
    std::string bytes;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFileBytes) return Refuse(reason, TooLarge());
    }
    if (in.bad()) return Refuse(reason, SystemReason(EIO));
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
