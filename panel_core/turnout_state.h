// A turnout's state beside its record: which leg it is set to, and how long
// its coil still gets current.
#pragma once

#include <cstdint>

namespace stellpult {

enum class TurnoutLeg : std::uint8_t { Leg1 = 1, Leg2 = 2 };

constexpr TurnoutLeg OtherLeg(TurnoutLeg leg) { return leg == TurnoutLeg::Leg1 ? TurnoutLeg::Leg2 : TurnoutLeg::Leg1; }

// A coil pulse lasts this many ticks of the 100 ms timer.
inline constexpr int kPulseTicks = 5;

struct TurnoutState {
    TurnoutLeg leg = TurnoutLeg::Leg1;  // what the plan shows
    std::uint8_t pulseLeft = 0;         // ticks until the coil bits clear; 0 = no pulse
    bool Pulsing() const { return pulseLeft != 0; }
    bool operator==(const TurnoutState&) const = default;
};

}  // namespace stellpult
