// How wide the plan's lines are drawn, in pixels: a look of the views (the
// window, the phone page), not part of the panel's state.
#pragma once

#include "panel_state.h"

namespace stellpult {

inline constexpr int kActiveWidth = 7;    // track, section, the active turnout leg
inline constexpr int kInactiveWidth = 1;  // the inactive turnout leg

inline int LegWidth(const PanelState& state, int turnout, TurnoutLeg leg) {
    return state.Turnout(turnout).leg == leg ? kActiveWidth : kInactiveWidth;
}

}  // namespace stellpult
