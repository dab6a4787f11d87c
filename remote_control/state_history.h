// The numbers of the states the pages were sent, and when each was replaced.
// Rule: an action runs only if it left its page at most kMaxActionAgeMs ago
// and the state it was based on is the current one or was replaced at most
// kMaxActionAgeMs ago; a state update crossing a tap is no reason to refuse
// it, a tap queued behind a stall or a dropout is.
#pragma once

#include <deque>
#include <utility>

#include "remote_limits.h"
#include "remote_protocol.h"

namespace stellpult {

class StateHistory {
public:
    qint64 current() const { return current_; }

    // A new state went out at this time (milliseconds of a steady clock).
    void Publish(qint64 nowMs) {
        replaced_.emplace_back(current_, nowMs);
        ++current_;
        while (!replaced_.empty() && nowMs - replaced_.front().second > kMaxActionAgeMs) replaced_.pop_front();
    }

    bool Accepts(const ActionStamp& stamp, qint64 nowMs) const {
        if (stamp.at && (nowMs - *stamp.at > kMaxActionAgeMs || *stamp.at - nowMs > kMaxActionAgeMs)) return false;
        if (!stamp.seen || *stamp.seen == current_) return true;
        for (const auto& [revision, replacedAt] : replaced_) {
            if (revision == *stamp.seen) return nowMs - replacedAt <= kMaxActionAgeMs;
        }
        return false;  // replaced long ago, or never sent
    }

private:
    qint64 current_ = 1;
    std::deque<std::pair<qint64, qint64>> replaced_;  // (revision, when it was replaced), recent ones only
};

}  // namespace stellpult
