// The throttle curve's drawing area: its graph, and reshaping it with the mouse.
#include "curve_editor.h"

#include <algorithm>
#include <cmath>

#include "panel.h"

namespace stellpult {

long long RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<long long>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
    return result;
}

std::array<CurvePoint, kSpeedSteps + 1> CurveGraph(const Curve& curve, int span) {
    const double xs = kCurveAreaWidth / span;
    const double ys = kCurveAreaHeight / 128;
    std::array<CurvePoint, kSpeedSteps + 1> points{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        points[k] = {static_cast<double>(k) * xs, kCurveAreaHeight - curve[k] * ys};
    }
    return points;
}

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
