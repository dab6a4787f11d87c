#include "single_instance.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "system_reason.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_descriptor.h"

#include <cerrno>
#endif

namespace stellpult {

#ifdef _WIN32
// A session-local name: no other user's session can take it first.
SingleInstance::SingleInstance() {
    handle_ = CreateMutexA(nullptr, TRUE, "Local\\stellpult");
    if (!handle_) {
        unprotectedReason_ = "Mutex: Systemfehler " + std::to_string(GetLastError());
        return;
    }
    held_ = GetLastError() != ERROR_ALREADY_EXISTS;
}
SingleInstance::~SingleInstance() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}
#else
namespace {

struct LockPlace {
    std::string directory;
    std::string fileName;
};

enum class LockOutcome { Taken, HeldByAnotherCopy, Unusable };

// The process number the holder wrote into the lock file; 0 when unknown.
long HolderIn(int fd) {
    char text[32] = {};
    const ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
    if (count <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? pid : 0;
}

// Opens `place`'s directory without following a link, and uses it only if
// this user owns it and nobody else may write in it: then no other user can
// have put the lock file there, or hold it. The opened directory is the one
// checked, whatever happens to its name meanwhile.
LockOutcome TakeLock(const LockPlace& place, int& lockFd, std::string& why, long& holder) {
    const auto unusable = [&](const std::string& reason) {
        why = place.directory + ": " + reason;
        return LockOutcome::Unusable;
    };
    FileDescriptor directory(::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.fd < 0) return unusable(errno == ELOOP ? "ist ein symbolischer Link" : SystemReason(errno));
    struct stat info {};
    if (::fstat(directory.fd, &info) != 0) return unusable(SystemReason(errno));
    if (info.st_uid != ::geteuid()) return unusable("geh\u00F6rt einem anderen Benutzer");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return unusable("auch f\u00FCr andere beschreibbar");

    FileDescriptor file(
        ::openat(directory.fd, place.fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (file.fd < 0) return unusable(place.fileName + ": " + SystemReason(errno));
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return unusable(place.fileName + ": keine eigene normale Datei");
    }
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            holder = HolderIn(file.fd);
            return LockOutcome::HeldByAnotherCopy;
        }
        return unusable(place.fileName + ": " + SystemReason(errno));
    }
    // The holder's process number, for the second copy's message.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file.fd, 0) == 0) {
        [[maybe_unused]] const auto written = ::pwrite(file.fd, pid.data(), pid.size(), 0);
    }
    lockFd = file.Release();
    return LockOutcome::Taken;
}

std::optional<std::string> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

// The user's own folder for this program under the cache folder, made
// private on first use. Its lock name carries the host name: a home shared
// between machines must not let a copy on one block a copy on another.
std::optional<LockPlace> CachePlace(std::string& why) {
    std::optional<std::string> cache = AbsoluteFromEnvironment("XDG_CACHE_HOME");
    if (!cache) {
        const std::optional<std::string> home = AbsoluteFromEnvironment("HOME");
        if (!home) {
            why = "HOME: nicht gesetzt oder kein absoluter Pfad";
            return std::nullopt;
        }
        cache = *home + "/.cache";
    }
    ::mkdir(cache->c_str(), 0700);
    const std::string directory = *cache + "/stellpult";
    ::mkdir(directory.c_str(), 0700);
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "localhost");
    return LockPlace{directory, std::string("stellpult-") + host + ".lock"};
}

}  // namespace

// The lock lives in the user's runtime folder, or, when that is missing or
// not the user's own (as after `su`), in a private folder under the user's
// cache folder. The kernel drops it when the process ends, so a crash never
// blocks the next start.
SingleInstance::SingleInstance() {
    std::string why;
    if (const std::optional<std::string> runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR")) {
        const LockOutcome outcome = TakeLock({*runtime, "stellpult.lock"}, fd_, why, holder_);
        if (outcome != LockOutcome::Unusable) {
            held_ = outcome == LockOutcome::Taken;
            return;
        }
    } else {
        why = "XDG_RUNTIME_DIR: nicht gesetzt oder kein absoluter Pfad";
    }
    std::string cacheWhy;
    if (const std::optional<LockPlace> cache = CachePlace(cacheWhy)) {
        const LockOutcome outcome = TakeLock(*cache, fd_, cacheWhy, holder_);
        if (outcome != LockOutcome::Unusable) {
            held_ = outcome == LockOutcome::Taken;
            return;
        }
    }
    unprotectedReason_ = why + "; " + cacheWhy;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}
#endif

}  // namespace stellpult
