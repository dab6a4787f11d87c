// What the line library is told when it is made: the devices behind "COM1:"
// and "COM2:" and the length of one DELAY unit. The program reads them from
// its environment; tests and benchmarks set them directly.
#pragma once

#include <string>
#include <string_view>

namespace stellpult {

inline constexpr double kDefaultDelayUnitMicroseconds = 1000;

struct LineSettings {
    // Empty: the system's own port (/dev/ttyS0 and /dev/ttyS1; COM1 and COM2 on Windows). Initialised
    // so that designated initialisers may leave them out without a warning.
    std::string com1Device = {};
    std::string com2Device = {};
    double delayUnitMicroseconds = kDefaultDelayUnitMicroseconds;
};

// A delay unit in microseconds written as text, such as "250"; the default
// when the text is empty, not wholly a number, or negative.
double ParseDelayUnit(std::string_view text);

}  // namespace stellpult
