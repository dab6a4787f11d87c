// Colours only the views use: the port lamp and a pulsing turnout button.
#pragma once

#include "colours.h"

namespace stellpult {

inline constexpr Rgb kRed{255, 0, 0};    // port not open; a turnout button while its coil pulses
inline constexpr Rgb kGreen{0, 255, 0};  // port open

}  // namespace stellpult
