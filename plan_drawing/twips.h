// The panel's geometry is in twips: 1440 to the inch, so 15 to a pixel at 96 dpi.
#pragma once

#include <QColor>
#include <QRect>
#include <cmath>

#include "colours.h"

namespace stellpult {

inline constexpr double kTwipsPerPixel = 15.0;

inline int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline QRect PxRect(double left, double top, double width, double height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}
inline double Twips(double pixels) { return pixels * kTwipsPerPixel; }
inline QColor ToQColor(Rgb c) { return {c.r, c.g, c.b}; }

}  // namespace stellpult
