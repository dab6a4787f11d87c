// The clock's delay unit ("Takt"): how long the lines rest after each change,
// so that long cables to the boards settle. Kept per user like the port
// devices; STELLPULT_DELAY_US goes before the stored value when it holds a
// unit the program takes (line_settings.h has the range).
#pragma once

#include <optional>
#include <string>

namespace stellpult {

inline constexpr const char* kDelayVariable = "STELLPULT_DELAY_US";
// The smallest unit the dialog offers; only the variable waits not at all.
inline constexpr int kSmallestChosenDelayUnit = 1;

// None when the user never chose one. A unit stored by an earlier version
// beyond the range counts as the longest.
std::optional<double> ReadStoredDelayUnit();
void StoreDelayUnit(double microseconds);

// What the line library uses: the environment's value when the variable is
// set and holds a unit in the range, else the stored one, else the default.
double EffectiveDelayUnit(const std::string& environmentText, std::optional<double> stored);
// Why the variable's text is not used, for standard error and the dialog;
// empty when it is unset or used.
std::string DelayVariableRefusal(const std::string& environmentText);

}  // namespace stellpult
