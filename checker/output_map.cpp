#include "output_map.h"

#include <algorithm>

#include "record_access.h"
#include "throttle_state.h"

namespace stellpult {

namespace ra = record_access;

std::vector<OutputDriver> ListDrivers(const Layout& layout) {
    std::vector<OutputDriver> drivers;
    const auto add = [&](DriverKind kind, int index, DriverRole role, int bit) {
        if (bit != 0) drivers.push_back({kind, index, role, bit});  // bit 0 is wired to nothing
    };
    for (int i = 0; i < ra::TurnoutCount(layout); ++i) {
        add(DriverKind::Turnout, i, DriverRole::Leg1, ra::TurnoutLeg1Bit(layout, i));
        add(DriverKind::Turnout, i, DriverRole::Leg2, ra::TurnoutLeg2Bit(layout, i));
    }
    for (int i = 0; i < ra::SectionCount(layout); ++i) {
        add(DriverKind::Section, i, DriverRole::Throttle0, ra::SectionThrottle0Bit(layout, i));
        add(DriverKind::Section, i, DriverRole::Throttle1, ra::SectionThrottle1Bit(layout, i));
    }
    for (int t = 0; t < ra::ThrottleCount(layout); ++t) {
        const int base = ra::ThrottleBaseBit(layout, t);
        for (int m = 0; m <= kSpeedBits; ++m) {
            add(DriverKind::Throttle, t, static_cast<DriverRole>(static_cast<int>(DriverRole::Direction) + m),
                base + m);
        }
    }
    return drivers;
}

OutputMap BuildOutputMap(const Layout& layout) {
    OutputMap map;
    map.bits.resize(static_cast<std::size_t>(std::max<int>(layout.BitCount, 0)));
    for (const OutputDriver& d : ListDrivers(layout)) {
        if (d.bit <= static_cast<int>(map.bits.size())) map.bits[static_cast<std::size_t>(d.bit - 1)].push_back(d);
    }
    return map;
}

const char* KindToken(DriverKind kind) {
    switch (kind) {
        case DriverKind::Turnout:
            return "turnout";
        case DriverKind::Section:
            return "section";
        case DriverKind::Throttle:
            return "throttle";
    }
    return "";
}

const char* RoleToken(DriverRole role) {
    switch (role) {
        case DriverRole::Leg1:
            return "leg1";
        case DriverRole::Leg2:
            return "leg2";
        case DriverRole::Throttle0:
            return "throttle0";
        case DriverRole::Throttle1:
            return "throttle1";
        case DriverRole::Direction:
            return "direction";
        case DriverRole::Speed1:
            return "speed1";
        case DriverRole::Speed2:
            return "speed2";
        case DriverRole::Speed3:
            return "speed3";
        case DriverRole::Speed4:
            return "speed4";
        case DriverRole::Speed5:
            return "speed5";
        case DriverRole::Speed6:
            return "speed6";
        case DriverRole::Speed7:
            return "speed7";
    }
    return "";
}

}  // namespace stellpult
