// The panel's names for its two commands and its throttles, spelt once for
// every face that shows them: the window, the plan editor, the wiring sheet,
// the checker and the throttle apps.
#pragma once

#include <string>

namespace stellpult {

inline constexpr const char* kAllOffCaption = "Alles aus";
inline constexpr const char* kResetTurnoutsCaption = "Weichen nochmal stellen";

inline std::string ThrottleCaption(int throttle) { return "Fahrregler " + std::to_string(throttle); }

}  // namespace stellpult
