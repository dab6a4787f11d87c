// How many messages one connection may send: a bucket that refills at the
// allowed rate, so that a short burst passes and a steady flood does not.
#pragma once

#include <algorithm>
#include <cstdint>

namespace stellpult {

class FloodGate {
public:
    explicit FloodGate(int perSecond) : rate_(perSecond), tokens_(perSecond) {}

    // True when one more message at this time (milliseconds of a steady clock) is allowed.
    bool Admit(std::int64_t nowMs) {
        if (last_ >= 0)
            tokens_ = std::min<double>(rate_, tokens_ + rate_ * static_cast<double>(nowMs - last_) / 1000.0);
        last_ = nowMs;
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    int rate_;
    double tokens_;
    std::int64_t last_ = -1;
};

}  // namespace stellpult
