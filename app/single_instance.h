// One running copy per user, held by a lock that dies with the process.
#pragma once

#include <string>

namespace stellpult {

class SingleInstance {
public:
    // Takes the lock; `held()` is false only when another copy holds it. A
    // lock that cannot be taken anywhere is no other copy: the program runs,
    // and `unprotectedReason()` says why it could not take one.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    bool held() const { return held_; }
    const std::string& unprotectedReason() const { return unprotectedReason_; }
    // When another copy holds the lock: its process number, 0 when unknown.
    long holder() const { return holder_; }

private:
    bool held_ = true;
    std::string unprotectedReason_;
    long holder_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace stellpult
