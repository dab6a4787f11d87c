// Geometry of the throttle curve's drawing area, in twips: where the
// graph's corners are drawn, and which step and value a point of the area
// stands for.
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

struct CurveEdit {
    int step = 1;   // 1 to 28
    int value = 0;  // 0 to 127
    bool operator==(const CurveEdit&) const = default;
};

// The step and value a point of the area (twips from its top left corner)
// sets; points outside the area take the nearest edge.
CurveEdit CurveEditAt(double x, double y);

// Rounds to the nearest whole number, halves to the even one.
long long RoundHalfEven(double value);

}  // namespace stellpult
