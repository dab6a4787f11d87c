// One running copy per user, held by a lock that dies with the process.
#pragma once

#include <string>

namespace stellpult {

class SingleInstance {
public:
    // Takes the lock; `held()` is false when another copy holds it.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace stellpult
