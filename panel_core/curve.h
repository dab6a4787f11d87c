// The throttle curve: the output value 0 to 127 sent for each speed step.
#pragma once

#include <array>
#include <cstdint>

namespace stellpult {

inline constexpr int kSpeedSteps = 28;

// Cell k is the value for step k; cell 0 is always 0.
using Curve = std::array<std::uint8_t, kSpeedSteps + 1>;

// k × 127 / 28, rounded to the nearest whole number (step 14 gives 64).
constexpr Curve DefaultCurve() {
    Curve curve{};
    for (int k = 1; k <= kSpeedSteps; ++k) {
        curve[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((k * 127 * 2 + kSpeedSteps) / (2 * kSpeedSteps));
    }
    return curve;
}

}  // namespace stellpult
