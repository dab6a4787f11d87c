#include "element_names.h"

#include "captions.h"
#include "printable_text.h"

namespace stellpult {
namespace {

std::string WithName(std::string label, const std::string& name) {
    return name.empty() ? label : label + " \u201E" + PrintableText(name) + "\u201C";
}

}  // namespace

std::string ElementOwnName(const Layout& layout, DriverKind kind, int index) {
    switch (kind) {
        case DriverKind::Turnout:
            return layout.turnouts()[static_cast<std::size_t>(index)].name;
        case DriverKind::Section:
            return layout.sections()[static_cast<std::size_t>(index)].name;
        case DriverKind::Throttle:
            return layout.throttles()[static_cast<std::size_t>(index)].name;
    }
    return {};
}

std::string ElementLabel(DriverKind kind, int index) {
    switch (kind) {
        case DriverKind::Turnout:
            return "Weiche " + std::to_string(index + 1);
        case DriverKind::Section:
            return "Abschnitt " + std::to_string(index + 1);
        case DriverKind::Throttle:
            return ThrottleCaption(index);
    }
    return {};
}

std::string ElementName(const Layout& layout, DriverKind kind, int index) {
    return WithName(ElementLabel(kind, index), ElementOwnName(layout, kind, index));
}

std::string TrackName(const Layout& layout, int index) {
    return WithName("Gleis " + std::to_string(index + 1), layout.tracks()[static_cast<std::size_t>(index)].name);
}

std::string RoleText(DriverRole role) {
    switch (role) {
        case DriverRole::Leg1:
            return "Spule Zweig 1";
        case DriverRole::Leg2:
            return "Spule Zweig 2";
        case DriverRole::Throttle0:
            return "an Fahrregler 0";
        case DriverRole::Throttle1:
            return "an Fahrregler 1";
        case DriverRole::Direction:
            return "Richtung";
        default:
            break;
    }
    const int m = static_cast<int>(role) - static_cast<int>(DriverRole::Direction);
    return "Tempo-Bit " + std::to_string(m) + " (Wert " + std::to_string(1 << (m - 1)) + ")";
}

std::string DriverText(const Layout& layout, const OutputDriver& driver) {
    return ElementName(layout, driver.kind, driver.index) + ": " + RoleText(driver.role);
}

}  // namespace stellpult
