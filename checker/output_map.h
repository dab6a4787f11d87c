// What drives each output bit of the register chain.
#pragma once

#include <vector>

#include "layout_records.h"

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

}  // namespace stellpult
