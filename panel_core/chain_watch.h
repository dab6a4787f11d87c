// What the panel knows of its register chain through the return wire: the
// last measurement, and how the sends checked through it went. The views
// show it (the lamp turns orange while the chain is disturbed).
#pragma once

#include <optional>
#include <string>

#include "chain_measurement.h"

namespace stellpult {

inline constexpr const char* kChainDisturbed = "Kette gest\u00F6rt";
// Sends in a row that came back wrong before the panel stops everything.
inline constexpr int kFaultsBeforeHalt = 3;

struct ChainWatch {
    std::optional<ChainMeasurement> measured;  // the last measurement on the port that is open
    // The first wrong stage of the last send that came back wrong
    // ("Register 3, Stufe 5 kam als 0 zurück"); empty once acknowledged.
    std::string fault;
    int faults = 0;       // sends that came back wrong, since the start
    int faultsInRow = 0;  // checked sends in a row that came back wrong
    // kFaultsBeforeHalt in a row: the all-clear latched, and nothing but
    // stops goes out until the user acknowledges.
    bool halted = false;

    bool Disturbed() const { return !fault.empty(); }
};

}  // namespace stellpult
