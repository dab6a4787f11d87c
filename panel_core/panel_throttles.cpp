// The two throttles: direction options, speed sliders and their eight bits.
#include <algorithm>

#include "panel.h"

namespace stellpult {

void Panel::ChooseDirection(int t, Direction direction) {
    ThrottleState& throttle = Throttle(t);
    if (throttle.chosen == direction) return;
    throttle.chosen = direction;
    SelectDirection(t);
}

void Panel::SetStep(int t, int value) {
    value = std::clamp(value, 0, kSpeedSteps);
    ThrottleState& throttle = Throttle(t);
    if (throttle.step == value || (Unplugged() && value > throttle.step)) return;
    throttle.step = value;
    SpeedChanged(t);
}

void Panel::SelectDirection(int t) {
    Throttle(t).readout = "0 / 0";
    SetStep(t, 0);
    host_.FocusSlider(t);
}

void Panel::SpeedChanged(int t) {
    ThrottleState& throttle = Throttle(t);
    if (throttle.chosen == Direction::Stop) {
        SetStep(t, 0);  // may run this once more, nested
    } else {
        throttle.readout = SpeedReadout(t);
    }
    // Every shown throttle is rewritten, whichever slider moved.
    WriteThrottleBits();
    SendOutputs();
}

std::string Panel::SpeedReadout(int t) const {
    const int step = state_.Throttle(t).step;
    return std::to_string(step) + " / " + std::to_string(state_.curve[static_cast<std::size_t>(step)]);
}

void Panel::WriteThrottleBits() {
    for (std::size_t j = 0; j < state_.throttles.size(); ++j) {
        const ThrottleState& shown = state_.throttles[j];
        if (!shown.shown) continue;
        const int base = state_.layout.throttles()[j].baseBit;
        const int value = state_.curve[static_cast<std::size_t>(shown.step)];
        SetBit(base, shown.chosen == Direction::Reverse);
        for (int m = 1; m <= kSpeedBits; ++m) SetBit(base + m, (value >> (m - 1)) & 1);
    }
}

void Panel::ZeroSpeeds() {
    for (int t = 0; t < kThrottleCapacity; ++t) {
        ThrottleState& throttle = Throttle(t);
        throttle.step = 0;
        throttle.readout = throttle.chosen == Direction::Stop ? "0 / 0" : SpeedReadout(t);
    }
    WriteThrottleBits();
}

}  // namespace stellpult
