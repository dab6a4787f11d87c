// Throwing turnouts and timing their coil pulses.
#include "panel.h"

namespace stellpult {

void Panel::ThrowTurnout(int i) {
    const auto index = static_cast<std::size_t>(i);
    const TurnoutRecord& r = state_.layout.Turnouts[index];
    TurnoutState& turnout = state_.turnouts[index];
    // The order of the writes decides what a shared bit, or bit 0, ends as.
    turnout.leg = OtherLeg(turnout.leg);
    turnout.pulseLeft = kPulseTicks;
    if (turnout.leg == TurnoutLeg::Leg2) {
        SetBit(r.leg2Bit, true);
        SetBit(r.leg1Bit, false);
    } else {
        SetBit(r.leg1Bit, true);
        SetBit(r.leg2Bit, false);
    }
    SendOutputs();
}

void Panel::ResetTurnouts() {
    for (std::size_t i = 0; i < state_.layout.TurnoutCount; ++i) {
        const TurnoutRecord& r = state_.layout.Turnouts[i];
        TurnoutState& turnout = state_.turnouts[i];
        SetBit(r.leg2Bit, turnout.leg == TurnoutLeg::Leg2);
        SetBit(r.leg1Bit, turnout.leg == TurnoutLeg::Leg1);
        turnout.pulseLeft = kPulseTicks;
    }
    SendOutputs();
}

void Panel::PulseTick() {
    bool ended = false;
    for (std::size_t i = 0; i < state_.layout.TurnoutCount; ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.pulseLeft == 0 || --turnout.pulseLeft != 0) continue;
        SetBit(state_.layout.Turnouts[i].leg2Bit, false);
        SetBit(state_.layout.Turnouts[i].leg1Bit, false);
        ended = true;
    }
    if (ended) Send(FrameKind::PulseEnd);
}

void Panel::EndPulses() {
    bool ended = false;
    for (std::size_t i = 0; i < state_.turnouts.size(); ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.pulseLeft == 0) continue;
        turnout.pulseLeft = 0;
        SetBit(state_.layout.Turnouts[i].leg2Bit, false);
        SetBit(state_.layout.Turnouts[i].leg1Bit, false);
        ended = true;
    }
    if (ended) Send(FrameKind::PulseEnd);
}

}  // namespace stellpult
