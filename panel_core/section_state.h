// A switchable section's state beside its record: which throttle feeds it.
#pragma once

#include <cstdint>

#include "colours.h"

namespace stellpult {

enum class SectionFeed : std::uint8_t { Off = 0, Throttle0 = 1, Throttle1 = 2 };

struct SectionState {
    SectionFeed feed = SectionFeed::Off;
    Rgb Colour() const { return feed == SectionFeed::Off ? kOffColour : kThrottleColour[static_cast<int>(feed) - 1]; }
    bool operator==(const SectionState&) const = default;
};

}  // namespace stellpult
