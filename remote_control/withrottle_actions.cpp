#include "withrottle_actions.h"

namespace stellpult::withrottle {

std::function<void(Panel&)> SpeedAction(int throttle, int step, Direction resume) {
    return [throttle, step, resume](Panel& p) {
        if (step > 0 && p.state().Throttle(throttle).chosen == Direction::Stop) p.ChooseDirection(throttle, resume);
        p.SetStep(throttle, step);
    };
}

std::function<void(Panel&)> DirectionAction(int throttle, bool forward) {
    const Direction wanted = forward ? Direction::Forward : Direction::Reverse;
    return [throttle, wanted](Panel& p) { p.ChooseDirection(throttle, wanted); };
}

std::function<void(Panel&)> EmergencyStopAction(int throttle) {
    return [throttle](Panel& p) { p.ChooseDirection(throttle, Direction::Stop); };
}

std::function<void(Panel&)> TurnoutAction(int turnout, TurnoutVerb verb) {
    return [turnout, verb](Panel& p) {
        const TurnoutLeg leg = p.state().Turnout(turnout).leg;
        if (verb == TurnoutVerb::Toggle || (verb == TurnoutVerb::Close && leg != TurnoutLeg::Leg1) ||
            (verb == TurnoutVerb::Throw && leg != TurnoutLeg::Leg2))
            p.ThrowTurnout(turnout);
    };
}

std::function<void(Panel&)> PowerOffAction() {
    return [](Panel& p) { p.AllOff(); };
}

}  // namespace stellpult::withrottle
