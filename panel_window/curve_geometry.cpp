#include "curve_geometry.h"

#include <algorithm>
#include <cmath>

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

CurveEdit CurveEditAt(double x, double y) {
    // The step grid is W / 29, not W / 28: a point between two corners
    // belongs to the step on its right.
    const long long xs = RoundHalfEven(kCurveAreaWidth / 29);
    const long long ys = RoundHalfEven(kCurveAreaHeight / 128);
    return {static_cast<int>(std::clamp(RoundHalfEven(x + kCurveAreaWidth / 29) / xs, 1LL, 28LL)),
            static_cast<int>(std::clamp(RoundHalfEven(kCurveAreaHeight - y) / ys, 0LL, 127LL))};
}

}  // namespace stellpult
