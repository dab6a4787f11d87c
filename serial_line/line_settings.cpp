#include "line_settings.h"

#include <stdexcept>

namespace stellpult {

double ParseDelayUnit(std::string_view text) {
    if (text.empty()) return kDefaultDelayUnitMicroseconds;
    const std::string number(text);
    try {
        std::size_t used = 0;
        const double value = std::stod(number, &used);
        return used == number.size() && value >= 0 ? value : kDefaultDelayUnitMicroseconds;
    } catch (const std::exception&) {
        return kDefaultDelayUnitMicroseconds;
    }
}

}  // namespace stellpult
