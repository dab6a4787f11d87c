// How many messages one connection may send: a bucket that refills at the
// allowed rate, so that a short burst passes and a steady flood does not.
#pragma once

#include <algorithm>
#include <cstdint>

namespace stellpult {

class FloodGate {
public:
    explicit FloodGate(int perSecond, int burst = 0)
        : rate_(perSecond), burst_(burst > 0 ? burst : perSecond), tokens_(burst_) {}

    // True when one more message at this time (milliseconds of a steady clock) is allowed.
    bool Admit(std::int64_t nowMs) {
        if (last_ >= 0)
            tokens_ = std::min<double>(burst_, tokens_ + rate_ * static_cast<double>(nowMs - last_) / 1000.0);
        last_ = nowMs;
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    int rate_;
    int burst_;
    double tokens_;
    std::int64_t last_ = -1;
};

// What the panel does with one more refused message from a connection: a
// few get their reason, then it falls silent; a socket that keeps on is closed.
class RefusalBudget {
public:
    enum class Answer { Reply, Quiet, Close };

    RefusalBudget(int burst, int perSecond, int closeAfter)
        : replies_(perSecond, burst), closeAfter_(closeAfter), perSecond_(perSecond) {}

    Answer Refused(std::int64_t nowMs) {
        // The count of unanswered refusals drains at the reply rate, so only a
        // steady stream of bad messages reaches the limit.
        if (last_ >= 0)
            unanswered_ = std::max(0.0, unanswered_ - perSecond_ * static_cast<double>(nowMs - last_) / 1000.0);
        last_ = nowMs;
        if (replies_.Admit(nowMs)) return Answer::Reply;
        unanswered_ += 1.0;
        return unanswered_ >= closeAfter_ ? Answer::Close : Answer::Quiet;
    }

private:
    FloodGate replies_;
    int closeAfter_;
    int perSecond_;
    double unanswered_ = 0;
    std::int64_t last_ = -1;
};

}  // namespace stellpult
