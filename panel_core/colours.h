// The panel's fixed colours.
#pragma once

#include <cstdint>

namespace stellpult {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kSetColour{0, 0, 0};          // active turnout leg
inline constexpr Rgb kOffColour{224, 224, 224};    // inactive leg, section switched off
inline constexpr Rgb kTrackColour{128, 128, 128};  // plain track fed by no section
inline constexpr Rgb kThrottleColour[2] = {{0, 255, 255}, {255, 0, 255}};
inline constexpr Rgb kSectionButtonColour{255, 255, 0};  // never changes

}  // namespace stellpult
