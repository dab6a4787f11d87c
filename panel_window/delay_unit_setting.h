// The clock's delay unit ("Takt"): how long the lines rest after each change,
// so that long cables to the boards settle. Kept per user like the port
// devices; STELLPULT_DELAY_US goes before the stored value.
#pragma once

#include <optional>
#include <string>

namespace stellpult {

inline constexpr const char* kDelayVariable = "STELLPULT_DELAY_US";

std::optional<double> ReadStoredDelayUnit();  // none when the user never chose one
void StoreDelayUnit(double microseconds);

// What the line library uses: the environment's value when the variable is
// set, else the stored one, else the default.
double EffectiveDelayUnit(const std::string& environmentText, std::optional<double> stored);

}  // namespace stellpult
