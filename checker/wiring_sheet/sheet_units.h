// The sheet is drawn at 254 dots per inch, so that one device unit is a
// tenth of a millimetre and sizes read as they print.
#pragma once

namespace stellpult {

inline constexpr int kSheetDotsPerInch = 254;

constexpr double Mm(double millimetres) { return millimetres * 10.0; }

}  // namespace stellpult
