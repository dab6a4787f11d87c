// Reshaping the throttle curve, one step's value at a time.
#include <algorithm>

#include "panel.h"

namespace stellpult {

void Panel::DrawCurve() { state_.curveSpan = kSpeedSteps; }

void Panel::SetCurvePoint(int step, int value) {
    const auto s = static_cast<std::size_t>(step);
    const auto v = static_cast<std::uint8_t>(value);
    Curve& curve = state_.curve;
    curve[s] = v;
    // Stay monotone: higher steps are raised to v, lower ones lowered to it.
    for (std::size_t i = s; i <= kSpeedSteps; ++i) curve[i] = std::max(curve[i], v);
    for (std::size_t i = s; i >= 1; --i) curve[i] = std::min(curve[i], v);
    state_.curveReadout = std::to_string(s) + " / " + std::to_string(v);
    state_.curveSpan = 29;
}

}  // namespace stellpult
