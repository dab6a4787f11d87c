// A POSIX file descriptor that is closed when it goes out of scope, unless
// it was handed on.
#pragma once

#include <unistd.h>

#include <utility>

namespace stellpult {

struct FileDescriptor {
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Release() { return std::exchange(fd, -1); }
    int fd;
};

}  // namespace stellpult
