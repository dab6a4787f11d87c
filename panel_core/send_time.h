// How long one send takes, for showing it before the lines are used. It
// follows ShiftOut's pauses: one delay unit after each of the two line changes
// of every bit, ten before and ten after the latch. The line calls themselves
// add to it.
#pragma once

#include "turnout_state.h"

namespace stellpult {

inline constexpr int kUnitsPerBit = 2;
inline constexpr int kUnitsAroundLatch = 20;

constexpr long SendUnits(int bitCount) { return static_cast<long>(bitCount) * kUnitsPerBit + kUnitsAroundLatch; }

// In milliseconds, for a delay unit in microseconds.
constexpr double SendMilliseconds(int bitCount, double delayUnitMicroseconds) {
    return static_cast<double>(SendUnits(bitCount)) * delayUnitMicroseconds / 1000.0;
}

// The longest a coil stays on: its pulse, then the send of the image that
// ends it.
constexpr double CoilOnMilliseconds(int bitCount, double delayUnitMicroseconds) {
    return kPulseTicks * kPulseTickMilliseconds + SendMilliseconds(bitCount, delayUnitMicroseconds);
}

// A send longer than this is warned of: "Alles aus" and the end of a coil's
// pulse wait that long for their latch.
inline constexpr double kLongSendMilliseconds = 2000;

}  // namespace stellpult
