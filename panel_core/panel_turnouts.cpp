// Throwing turnouts and timing their coil pulses.
#include "panel.h"

namespace stellpult {

void Panel::ToggleTurnout(int i) {
    const auto index = static_cast<std::size_t>(i);
    const LayoutRecord& r = state_.layout.Turnouts[index];
    // The order of the writes decides what a shared bit, or bit 0, ends as.
    if (state_.ActiveLeg[index] == 1) {
        state_.ActiveLeg[index] = 2;
        state_.PulseLeft[index] = kPulseTicks;
        SetBit(r.Bit0, true);
        SetBit(r.Bit1, false);
    } else {
        state_.ActiveLeg[index] = 1;
        state_.PulseLeft[index] = kPulseTicks;
        SetBit(r.Bit1, true);
        SetBit(r.Bit0, false);
    }
    SendOutputs();
}

void Panel::ResetTurnouts() {
    for (std::size_t i = 0; i < state_.layout.TurnoutCount; ++i) {
        const LayoutRecord& r = state_.layout.Turnouts[i];
        SetBit(r.Bit0, state_.ActiveLeg[i] == 2);
        SetBit(r.Bit1, state_.ActiveLeg[i] == 1);
        state_.PulseLeft[i] = kPulseTicks;
    }
    SendOutputs();
}

void Panel::PulseTick() {
    bool ended = false;
    for (std::size_t i = 0; i < state_.layout.TurnoutCount; ++i) {
        if (state_.PulseLeft[i] == 0 || --state_.PulseLeft[i] != 0) continue;
        SetBit(state_.layout.Turnouts[i].Bit0, false);
        SetBit(state_.layout.Turnouts[i].Bit1, false);
        ended = true;
    }
    if (ended) SendOutputs();
}

void Panel::EndPulses() {
    bool ended = false;
    for (std::size_t i = 0; i < state_.PulseLeft.size(); ++i) {
        if (state_.PulseLeft[i] == 0) continue;
        state_.PulseLeft[i] = 0;
        SetBit(state_.layout.Turnouts[i].Bit0, false);
        SetBit(state_.layout.Turnouts[i].Bit1, false);
        ended = true;
    }
    if (ended) SendOutputs();
}

}  // namespace stellpult
