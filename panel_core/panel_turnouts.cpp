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
    Throw(turnout);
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
        // A pulse that runs keeps its time: repeated presses never stretch it.
        if (turnout.Pulsing() && turnout.PulseLatched()) continue;
        turnout.pulseLeft = kPulseTicks;
        Throw(turnout);
    }
    SendOutputs();
}

void Panel::PulseTick() {
    bool ended = false;
    for (std::size_t i = 0; i < state_.layout.TurnoutCount; ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.pulseLeft == 0 || !turnout.PulseLatched() || --turnout.pulseLeft != 0) continue;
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

// The image sent next carries the turnout's pulse.
void Panel::Throw(TurnoutState& turnout) {
    turnout.thrownLeg = turnout.leg;
    turnout.thrownIn = sequence_ + 1;
}

// A latch that holds a turnout's newest pulse makes its leg the latched one,
// and its time starts: any latch with the pulse's coil on, or the latch of a
// newer image that no stop came between. A stop after the throw dropped the
// pulse, and the plan goes back to the leg that is latched.
void Panel::FollowLatchedTurnouts(const LatchReport& report) {
    const auto on = [&report](int bit) {
        return bit != OutputImage::kNotWired && bit <= report.bitCount && report.image.IsSet(bit);
    };
    for (std::size_t i = 0; i < state_.layout.TurnoutCount; ++i) {
        const TurnoutRecord& r = state_.layout.Turnouts[i];
        TurnoutState& turnout = state_.turnouts[i];
        // One coil on: that leg was pulsed, whatever the panel asked since.
        if (on(r.leg1Bit) != on(r.leg2Bit)) turnout.latchedLeg = on(r.leg1Bit) ? TurnoutLeg::Leg1 : TurnoutLeg::Leg2;
        if (turnout.PulseLatched()) continue;
        const bool leg2 = turnout.thrownLeg == TurnoutLeg::Leg2;
        const bool coilOn = on(leg2 ? r.leg2Bit : r.leg1Bit) && !on(leg2 ? r.leg1Bit : r.leg2Bit);
        const bool dropped = turnout.droppedIn > turnout.thrownIn && report.sequence >= turnout.droppedIn;
        if (coilOn || (report.sequence >= turnout.thrownIn && !dropped))
            turnout.latchedLeg = turnout.thrownLeg;
        else if (dropped)
            turnout.pulseLeft = 0;
        else
            continue;
        turnout.latchedIn = turnout.thrownIn;
        turnout.leg = turnout.latchedLeg;
    }
}

}  // namespace stellpult
