#include "single_instance.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace stellpult {

#ifdef _WIN32
SingleInstance::SingleInstance() {
    handle_ = CreateMutexA(nullptr, TRUE, "Local\\stellpult");
    held_ = handle_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}
SingleInstance::~SingleInstance() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}
#else
// The lock lives in the user's runtime directory; the kernel drops it when
// the process ends, so a crash never blocks the next start.
SingleInstance::SingleInstance() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = runtime && *runtime ? std::string(runtime) + "/stellpult.lock"
                                                 : "/tmp/stellpult-" + std::to_string(::getuid()) + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}
SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}
#endif

}  // namespace stellpult
