#include "line_settings.h"

#include <stdexcept>

namespace stellpult {

std::optional<double> ParseDelayUnit(std::string_view text) {
    const std::string number(text);
    try {
        std::size_t used = 0;
        const double value = std::stod(number, &used);
        // Written this way round, NaN is outside too.
        if (used == number.size() && value >= 0 && value <= kLongestDelayUnitMicroseconds) return value;
    } catch (const std::exception&) {
        // not a number, or beyond any double
    }
    return std::nullopt;
}

}  // namespace stellpult
