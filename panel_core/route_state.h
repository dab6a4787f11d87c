// A route's state beside its record: whether its pulses run or it waits for
// another route, and what its button shows.
#pragma once

#include <bitset>

#include "layout_records.h"

namespace stellpult {

// What a route's button shows.
enum class RouteStatus {
    Dark,     // some part differs from what is latched
    Running,  // "läuft": its pulses run, or it waits for a route that shares an element
    Set,      // "gestellt": every part matches the latched state
};

inline constexpr const char* kRouteRunningText = "l\u00E4uft";
inline constexpr const char* kRouteSetText = "gestellt";

struct RouteState {
    bool running = false;  // pulses it started still run or wait for a coil
    bool waiting = false;  // waits for a route that shares a turnout or section
    std::bitset<kTurnoutCapacity> pulsed;  // the turnouts it pulsed
    bool operator==(const RouteState&) const = default;
};

}  // namespace stellpult
