// Reshaping the throttle curve with the mouse.
#include <algorithm>

#include "curve_editor.h"
#include "panel.h"

namespace stellpult {

void Panel::DrawCurve() { state_.curveSpan = kSpeedSteps; }

void Panel::EditCurve(unsigned buttons, double x, double y) {
    if (buttons != kLeftButton) return;
    // The step grid is W / 29, not W / 28: a point between two corners
    // belongs to the step on its right.
    const long long xs = RoundHalfEven(kCurveAreaWidth / 29);
    const long long ys = RoundHalfEven(kCurveAreaHeight / 128);
    const auto s = static_cast<std::size_t>(std::clamp(RoundHalfEven(x + kCurveAreaWidth / 29) / xs, 1LL, 28LL));
    const auto v = static_cast<std::uint8_t>(std::clamp(RoundHalfEven(kCurveAreaHeight - y) / ys, 0LL, 127LL));
    Curve& curve = state_.curve;
    curve[s] = v;
    // Stay monotone: higher steps are raised to v, lower ones lowered to it.
    for (std::size_t i = s; i <= kSpeedSteps; ++i) curve[i] = std::max(curve[i], v);
    for (std::size_t i = s; i >= 1; --i) curve[i] = std::min(curve[i], v);
    state_.curveReadout = std::to_string(s) + " / " + std::to_string(v);
    state_.curveSpan = 29;
}

}  // namespace stellpult
