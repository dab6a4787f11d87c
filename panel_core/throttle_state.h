// A throttle's state beside its record: frame shown, step, direction and
// the speed read-out.
#pragma once

#include <cstdint>
#include <string>

namespace stellpult {

// The order of the frame's three options from the top.
enum class Direction : std::uint8_t { Forward = 0, Stop = 1, Reverse = 2 };
inline constexpr Direction kDirections[] = {Direction::Forward, Direction::Stop, Direction::Reverse};

// A throttle sends eight bits from its base bit: the direction, then seven
// bits of the curve value, lowest first.
inline constexpr int kSpeedBits = 7;

struct ThrottleState {
    bool shown = false;  // a freg line of the current load placed its frame
    int step = 0;        // speed step 0..28, as the slider shows it
    Direction chosen = Direction::Stop;
    std::string readout = "0 / 0";  // step / curve value
};

}  // namespace stellpult
