#include "silence_watch.h"

#include "remote_limits.h"

namespace stellpult {

void SilenceWatch::Heard(Phone phone, qint64 nowMs) { phones_[phone] = {nowMs, false}; }

void SilenceWatch::Moved(int throttle, Phone phone, Setting left) {
    watched_[static_cast<std::size_t>(throttle)] = Watch{phone, left};
}

void SilenceWatch::Gone(Phone phone) {
    const auto it = phones_.find(phone);
    if (it != phones_.end()) it->second.gone = true;
    ForgetIdle();
}

void SilenceWatch::PanelStoodStill(qint64 nowMs) {
    for (auto& [phone, heard] : phones_) heard.lastMs = nowMs;
}

std::vector<int> SilenceWatch::Due(const Settings& now, qint64 nowMs) {
    std::vector<int> due;
    for (std::size_t t = 0; t < watched_.size(); ++t) {
        std::optional<Watch>& watch = watched_[t];
        if (!watch) continue;
        if (now[t] != watch->left) {  // moved since, by someone else
            watch.reset();
            continue;
        }
        const auto heard = phones_.find(watch->phone);
        const bool silent = heard == phones_.end() || nowMs - heard->second.lastMs >= kStopThrottleAfterSilenceMs;
        const bool running = now[t].step > 0;
        if (silent && running) {
            due.push_back(static_cast<int>(t));
            watch.reset();
        }
    }
    ForgetIdle();
    return due;
}

// A phone that is gone is kept only while it still watches a throttle.
void SilenceWatch::ForgetIdle() {
    for (auto it = phones_.begin(); it != phones_.end();) {
        const bool watches =
            (watched_[0] && watched_[0]->phone == it->first) || (watched_[1] && watched_[1]->phone == it->first);
        it = it->second.gone && !watches ? phones_.erase(it) : std::next(it);
    }
}

}  // namespace stellpult
