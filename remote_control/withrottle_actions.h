// What each action of a throttle app does to the panel: the operation its
// line runs through the session's input path. Standard C++ on the panel
// alone, so that the send rules' randomized test can run them too.
#pragma once

#include <functional>

#include "panel.h"

namespace stellpult::withrottle {

enum class TurnoutVerb { Toggle, Close, Throw };

// Speed: an app has no stop, so a step above 0 on "s" first chooses `resume`,
// the direction the app shows.
std::function<void(Panel&)> SpeedAction(int throttle, int step, Direction resume);
// Forward or reverse, as a click on that option: the speed goes to 0.
std::function<void(Panel&)> DirectionAction(int throttle, bool forward);
// The throttle's "s".
std::function<void(Panel&)> EmergencyStopAction(int throttle);
// Toggle, or to leg 1 (closed) or leg 2 (thrown) unless it shows that leg already.
std::function<void(Panel&)> TurnoutAction(int turnout, TurnoutVerb verb);
// "Alles aus".
std::function<void(Panel&)> PowerOffAction();

}  // namespace stellpult::withrottle
