#include "file_io.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>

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

#ifndef _WIN32
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "\u201E" + path.string() + "\u201C"; }

std::string ReadOnlyFolder(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return "der Ordner " + Quoted(folder) + " ist schreibgesch\u00FCtzt";
}

// The file a name finally means: symbolic links followed (a link's target
// is where a save goes), at most 40 deep as the system does.
std::optional<fs::path> LinkTarget(fs::path path, std::string* reason) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            *reason = ReasonOf(error);
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    *reason = "zu viele symbolische Verkn\u00FCpfungen hintereinander";
    return std::nullopt;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Why an existing file (stat'ed) may not be written; nullopt when it may.
// Root may write anything: a file nobody may write counts as read-only for
// root too, as the user meant it.
std::optional<std::string> RefusalToWrite(const fs::path& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return SystemReason(EISDIR);
    if (!S_ISREG(info.st_mode)) return std::string(kNotARegularFile);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return std::string("schreibgesch\u00FCtzt");
    if (::access(path.c_str(), W_OK) != 0) {
        return errno == EROFS ? SystemReason(EROFS) : std::string("schreibgesch\u00FCtzt");
    }
    return std::nullopt;
}

// A new file beside `path`, under a name no existing file or link has:
// O_EXCL refuses an existing name, also a link planted there.
// Returns the open descriptor (-1 on failure) and sets `created` to its name.
int CreateTemporary(const fs::path& path, mode_t mode, fs::path* created, std::string* reason) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = path;
        name += ".neu";
        if (attempt > 0) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%06x", random() & 0xFFFFFFu);
            name += suffix;
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            *created = std::move(name);
            return fd;
        }
        if (errno == EEXIST || errno == ELOOP) continue;
        *reason = errno == EACCES || errno == EPERM ? ReadOnlyFolder(path) : SystemReason(errno);
        return -1;
    }
    *reason = "kein freier Name f\u00FCr die tempor\u00E4re Datei";
    return -1;
}

void SyncFolderOf(const fs::path& path) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) ::fsync(directory.fd);
}

// Writes `bytes` to a temporary file with `like`'s mode, owner and group
// (as far as they can be given) and renames it over `path`. `keepOwner`:
// fail with `ownerLost` set instead of writing a file of another owner or
// group. nullptr `like`: a new file with the usual mode.
std::string RenameNewFileOver(const fs::path& path, std::string_view bytes, const struct stat* like, bool keepOwner,
                              bool* ownerLost = nullptr) {
    std::string reason;
    fs::path name;
    FileDescriptor file(CreateTemporary(path, like ? S_IRUSR | S_IWUSR : 0666, &name, &reason));
    if (file.fd < 0) return reason;
    const auto discard = [&](std::string why) {
        ::unlink(name.c_str());
        return why;
    };
    if (like) {
        mode_t mode = like->st_mode & 07777;
        if (::fchown(file.fd, like->st_uid, like->st_gid) != 0) {
            const bool groupKept = ::fchown(file.fd, static_cast<uid_t>(-1), like->st_gid) == 0;
            if (keepOwner) {
                if (ownerLost) *ownerLost = true;
                return discard("Eigent\u00FCmer oder Gruppe lie\u00DFen sich nicht \u00FCbernehmen");
            }
            // Another group would read what the file's group may read: not more than the owner then.
            if (!groupKept) mode &= ~static_cast<mode_t>(S_IRWXG | S_IRWXO);
        }
        // After fchown, which may clear the set-id bits.
        if (::fchmod(file.fd, mode) != 0) return discard(SystemReason(errno));
    }
    if (!WriteAll(file.fd, bytes) || ::fsync(file.fd) != 0) {
        return discard(SystemReason(errno));
    }
    if (::close(file.Release()) != 0) return discard(SystemReason(errno));
    if (::rename(name.c_str(), path.c_str()) != 0) return discard(SystemReason(errno));
    SyncFolderOf(path);
    return {};
}

// The file itself overwritten: its inode, and with it links, owner, group
// and mode, stays.
std::string OverwriteInPlace(const fs::path& path, const struct stat& expected, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd < 0) return SystemReason(errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return SystemReason(errno);
    if (info.st_dev != expected.st_dev || info.st_ino != expected.st_ino || !S_ISREG(info.st_mode)) {
        return "wurde w\u00E4hrenddessen ersetzt";
    }
    if (!WriteAll(file.fd, bytes) || ::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0 ||
        ::fsync(file.fd) != 0) {
        return SystemReason(errno);
    }
    if (::close(file.Release()) != 0) return SystemReason(errno);
    return {};
}

}  // namespace

namespace {

// Why the resolved `target` may not be written (nullopt: it may); `info`
// gets its status, st_nlink 0 when there is no such file yet.
std::optional<std::string> RefusalOfTarget(const fs::path& target, struct stat& info) {
    info = {};
    if (::stat(target.c_str(), &info) == 0) {
        if (auto refused = RefusalToWrite(target, info)) return refused;
    } else if (errno != ENOENT) {
        return SystemReason(errno);
    } else {
        info = {};
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) return SystemReason(errno);
    if ((folderInfo.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return ReadOnlyFolder(target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return errno == EROFS ? SystemReason(EROFS) : ReadOnlyFolder(target);
    }
    return std::nullopt;
}

}  // namespace

std::string WriteRefusal(const std::filesystem::path& path) {
    std::string reason;
    const std::optional<fs::path> target = LinkTarget(path, &reason);
    if (!target) return reason;
    struct stat info {};
    return RefusalOfTarget(*target, info).value_or("");
}

std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::string reason;
    const std::optional<fs::path> target = LinkTarget(path, &reason);
    if (!target) return reason;
    struct stat info {};
    if (auto refused = RefusalOfTarget(*target, info)) return *refused;
    if (info.st_nlink == 0) return RenameNewFileOver(*target, bytes, nullptr, false);
    // A new inode would split hard links and belong to whoever saves.
    if (info.st_nlink > 1 || info.st_uid != ::geteuid()) return OverwriteInPlace(*target, info, bytes);
    bool ownerLost = false;
    std::string failed = RenameNewFileOver(*target, bytes, &info, true, &ownerLost);
    if (ownerLost) return OverwriteInPlace(*target, info, bytes);
    return failed;
}

std::string WriteCopyOf(const std::filesystem::path& original, const std::filesystem::path& copy,
                        std::string_view bytes) {
    struct stat info {};
    const bool exists = ::stat(original.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return RenameNewFileOver(copy, bytes, exists ? &info : nullptr, false);
}

FileStamp StampOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true,
            static_cast<std::uintmax_t>(info.st_dev),
            static_cast<std::uintmax_t>(info.st_ino),
            static_cast<std::uintmax_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}
#else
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


std::string WriteRefusal(const std::filesystem::path&) { return {}; }

std::string WriteCopyOf(const std::filesystem::path&, const std::filesystem::path& copy, std::string_view bytes) {
    return ReplaceFile(copy, bytes);
}

FileStamp StampOf(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    const auto time = std::filesystem::last_write_time(path, error).time_since_epoch().count();
    return {true, 0, 0, size, static_cast<std::int64_t>(time), 0};
}
#endif

}  // namespace stellpult
