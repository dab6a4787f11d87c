#include "output_map.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "element_names.h"
#include "throttle_state.h"

namespace stellpult {

std::vector<OutputDriver> ListDrivers(const Layout& layout) {
    std::vector<OutputDriver> drivers;
    const auto add = [&](DriverKind kind, int index, DriverRole role, int bit) {
        if (bit != 0) drivers.push_back({kind, index, role, bit});  // bit 0 is wired to nothing
    };
    int i = 0;
    for (const TurnoutRecord& turnout : layout.turnouts()) {
        add(DriverKind::Turnout, i, DriverRole::Leg1, turnout.leg1Bit);
        add(DriverKind::Turnout, i, DriverRole::Leg2, turnout.leg2Bit);
        ++i;
    }
    i = 0;
    for (const SectionRecord& section : layout.sections()) {
        add(DriverKind::Section, i, DriverRole::Throttle0, section.throttle0Bit);
        add(DriverKind::Section, i, DriverRole::Throttle1, section.throttle1Bit);
        ++i;
    }
    int t = 0;
    for (const ThrottleRecord& throttle : layout.throttles()) {
        for (int m = 0; m <= kSpeedBits; ++m) {
            add(DriverKind::Throttle, t, static_cast<DriverRole>(static_cast<int>(DriverRole::Direction) + m),
                throttle.baseBit + m);
        }
        ++t;
    }
    return drivers;
}

OutputMap BuildOutputMap(const Layout& layout) {
    OutputMap map;
    map.bits.resize(static_cast<std::size_t>(std::max<int>(layout.bitCount, 0)));
    for (const OutputDriver& d : ListDrivers(layout)) {
        if (d.bit <= static_cast<int>(map.bits.size())) map.bits[static_cast<std::size_t>(d.bit - 1)].push_back(d);
    }
    return map;
}

// JSON tokens, in the order of the enums.
constexpr const char* kKindTokens[] = {"turnout", "section", "throttle"};
constexpr const char* kRoleTokens[] = {"leg1",   "leg2",   "throttle0", "throttle1", "direction", "speed1",
                                       "speed2", "speed3", "speed4",    "speed5",    "speed6",    "speed7"};
static_assert(std::size(kKindTokens) == static_cast<std::size_t>(DriverKind::Throttle) + 1);
static_assert(std::size(kRoleTokens) == static_cast<std::size_t>(DriverRole::Speed7) + 1);

const char* KindToken(DriverKind kind) { return kKindTokens[static_cast<std::size_t>(kind)]; }

const char* RoleToken(DriverRole role) { return kRoleTokens[static_cast<std::size_t>(role)]; }

bool BitRole::DrivesCoil() const {
    return std::any_of(drivers.begin(), drivers.end(),
                       [](const OutputDriver& d) { return d.kind == DriverKind::Turnout; });
}

std::string BitRole::Text() const { return name.empty() ? what : what + " \u2013 " + name; }

std::vector<BitRole> ListBitRoles(const Layout& layout) {
    const OutputMap map = BuildOutputMap(layout);
    std::vector<BitRole> roles;
    for (std::size_t i = 0; i < map.bits.size(); ++i) {
        BitRole role{static_cast<int>(i) + 1, map.bits[i], {}, {}};
        for (const OutputDriver& d : role.drivers) {
            role.what += (role.what.empty() ? "" : " und ") + ElementLabel(d.kind, d.index) + ": " + RoleText(d.role);
            const std::string own = ElementOwnName(layout, d.kind, d.index);
            if (!own.empty()) role.name += (role.name.empty() ? "" : " / ") + own;
        }
        roles.push_back(std::move(role));
    }
    return roles;
}

std::vector<WiringStep> WiringSteps(const std::vector<BitRole>& roles) {
    std::vector<WiringStep> steps;
    for (const BitRole& role : roles)
        steps.push_back({role.bit, role.Free(), role.Free() || role.DrivesCoil(), role.Text()});
    return steps;
}

}  // namespace stellpult
