// What drives each output bit of the register chain.
#pragma once

#include <string>
#include <vector>

#include "layout_records.h"
#include "wiring_steps.h"

namespace stellpult {

enum class DriverKind { Turnout, Section, Throttle };

enum class DriverRole {
    Leg1,       // turnout: coil that sets leg 1
    Leg2,       // turnout: coil that sets leg 2
    Throttle0,  // section: feed from throttle 0
    Throttle1,  // section: feed from throttle 1
    Direction,  // throttle: base bit
    Speed1,     // throttle: base + 1, speed value 1
    Speed2,
    Speed3,
    Speed4,
    Speed5,
    Speed6,
    Speed7,  // throttle: base + 7, speed value 64
};

struct OutputDriver {
    DriverKind kind = DriverKind::Turnout;
    int index = 0;  // in its table, from 0
    DriverRole role = DriverRole::Leg1;
    int bit = 0;  // 1 to 256
};

// Every role of every record whose bit is not 0, also beyond BitCount:
// turnouts, then sections, then throttles, each in index order.
std::vector<OutputDriver> ListDrivers(const Layout& layout);

// The drivers of bits 1 to BitCount: bits[n - 1] for bit n, empty when unused.
struct OutputMap {
    std::vector<std::vector<OutputDriver>> bits;
};

OutputMap BuildOutputMap(const Layout& layout);

// Names for --json.
const char* KindToken(DriverKind kind);
const char* RoleToken(DriverRole role);

// ---- Bit roles: the output map as people read it, shared by the wiring
// sheet and the wiring test.

inline constexpr int kStagesPerRegister = 8;

// One bit of the chain and what drives it.
struct BitRole {
    int bit = 0;                        // 1 to BitCount
    std::vector<OutputDriver> drivers;  // empty: nothing drives it
    std::string what;                   // "Weiche 3: Spule Zweig 1", several joined by " und "; empty when free
    std::string name;                   // the drivers' own names, joined by " / "; empty when none has one

    int Register() const { return (bit - 1) / kStagesPerRegister + 1; }  // register 1 sits at the port
    int Stage() const { return (bit - 1) % kStagesPerRegister + 1; }     // stage 1 is a register's first output
    bool Free() const { return drivers.empty(); }
    bool DrivesCoil() const;
    std::string Text() const;  // what, then the name after a dash: "Weiche 1: Spule Zweig 1 – Einfahrt West"
};

// Bits 1 to BitCount in chain order, from the port.
std::vector<BitRole> ListBitRoles(const Layout& layout);

// The wiring test's steps: a bit that drives a coil is pulsed, never held,
// and so is a free bit, which may yet have a coil on it.
std::vector<WiringStep> WiringSteps(const std::vector<BitRole>& roles);

}  // namespace stellpult
