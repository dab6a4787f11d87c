// Geometry of the throttle curve's drawing area (Picture1), shared by the
// panel's editing and the window's drawing. Editing is Panel::EditCurve.
#pragma once

#include <array>

#include "curve.h"

namespace stellpult {

inline constexpr double kCurveAreaWidth = 5295;   // twips
inline constexpr double kCurveAreaHeight = 3975;  // twips

struct CurvePoint {
    double x = 0;
    double y = 0;
};

// The 29 corners of the graph, in twips; x steps by W / span.
std::array<CurvePoint, kSpeedSteps + 1> CurveGraph(const Curve& curve, int span);

// Rounds to the nearest whole number, halves to the even one.
long long RoundHalfEven(double value);

}  // namespace stellpult
