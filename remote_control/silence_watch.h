// "Regler anhalten, wenn das Telefon schweigt": which phone moved each
// throttle last, and when it was last heard.
// Rule: a throttle is due to stop when a phone moved it last, it still
// stands where that phone left it, it is running, and that phone has sent
// nothing for kStopThrottleAfterSilenceMs, whether its connection is still
// open or gone. A move from the window or another phone ends the watch.
#pragma once

#include <QtGlobal>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "throttle_state.h"

namespace stellpult {

class SilenceWatch {
public:
    using Phone = quint64;
    // Where a throttle stands, as far as the watch cares.
    struct Setting {
        Direction chosen = Direction::Stop;
        int step = 0;
        bool operator==(const Setting&) const = default;
    };
    using Settings = std::array<Setting, 2>;

    // Anything at all arrived from this phone.
    void Heard(Phone phone, qint64 nowMs);
    // A phone's direction or step ran and left the throttle so.
    void Moved(int throttle, Phone phone, Setting left);
    // The phone's connection ended; its throttles stay watched.
    void Gone(Phone phone);
    // The panel itself stood still until now: no phone could be heard
    // meanwhile, so every one, connected or gone, counts as heard now.
    void PanelStoodStill(qint64 nowMs);
    // The throttles to stop now; each is named once.
    std::vector<int> Due(const Settings& now, qint64 nowMs);

private:
    struct Watch {
        Phone phone;
        Setting left;
    };
    struct Heard_ {
        qint64 lastMs;
        bool gone;
    };
    void ForgetIdle();

    std::array<std::optional<Watch>, 2> watched_;
    std::map<Phone, Heard_> phones_;
};

}  // namespace stellpult
