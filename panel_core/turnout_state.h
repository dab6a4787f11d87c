// A turnout's state beside its record: which leg it is set to, and how long
// its coil still gets current.
#pragma once

#include <chrono>
#include <cstdint>

namespace stellpult {

enum class TurnoutLeg : std::uint8_t { Leg1 = 1, Leg2 = 2 };

constexpr TurnoutLeg OtherLeg(TurnoutLeg leg) { return leg == TurnoutLeg::Leg1 ? TurnoutLeg::Leg2 : TurnoutLeg::Leg1; }

// A coil pulse lasts this many ticks of the pulse timer, or as long by the
// clock when the panel times pulses by it.
inline constexpr int kPulseTicks = 5;
inline constexpr int kPulseTickMilliseconds = 100;
inline constexpr std::chrono::milliseconds kPulseTime{kPulseTicks * kPulseTickMilliseconds};

// The plan shows the commanded leg while its image waits; once nothing of the
// turnout waits, it shows the leg whose coil was pulsed last in a latched
// image. A pulse's ticks count only from the latch of the image that set it.
struct TurnoutState {
    TurnoutLeg leg = TurnoutLeg::Leg1;  // what the plan shows
    std::uint8_t pulseLeft = 0;         // ticks until the coil bits clear; 0 = no pulse
    // By the clock: when the latched coil's pulse is over.
    std::chrono::steady_clock::time_point pulseOverAt{};
    TurnoutLeg latchedLeg = TurnoutLeg::Leg1;
    TurnoutLeg thrownLeg = TurnoutLeg::Leg1;  // the leg of the newest pulse
    std::uint64_t thrownIn = 0;               // the image that carries the newest pulse
    std::uint64_t latchedIn = 0;              // the newest such image latched, or dropped by a stop
    std::uint64_t droppedIn = 0;              // a stop sent while the pulse waited: its image
    bool waiting = false;                     // its pulse waits for a coil to end (spulen)
    bool PulseLatched() const { return latchedIn >= thrownIn; }
    bool Pulsing() const { return pulseLeft != 0; }
    bool operator==(const TurnoutState&) const = default;
};

}  // namespace stellpult
