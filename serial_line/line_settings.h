// What the line library is told when it is made: the devices behind "COM1:"
// and "COM2:" and the length of one DELAY unit. The program reads them from
// its environment; tests and benchmarks set them directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stellpult {

inline constexpr double kDefaultDelayUnitMicroseconds = 1000;
// The longest unit the program takes. Only the latch's 20 units and the bit
// being shifted (2 units) run on once a send is to end, 88 ms at this unit:
// "Ende", a close and a quit signal end within one send and 100 ms. The
// longest chain (256 bits) then sends in 2.1 s.
inline constexpr double kLongestDelayUnitMicroseconds = 4000;

struct LineSettings {
    // Empty: the system's own port (/dev/ttyS0 and /dev/ttyS1; COM1 and COM2 on Windows). Initialised
    // so that designated initialisers may leave them out without a warning.
    std::string com1Device = {};
    std::string com2Device = {};
    double delayUnitMicroseconds = kDefaultDelayUnitMicroseconds;
};

// A delay unit in microseconds written as text, such as "250"; none when the
// text is not wholly a number or lies outside 0 to kLongestDelayUnitMicroseconds.
std::optional<double> ParseDelayUnit(std::string_view text);

}  // namespace stellpult
