#include "element_names.h"

namespace stellpult {

std::string ElementName(DriverKind kind, int index) {
    const std::string number = std::to_string(index + 1);
    switch (kind) {
        case DriverKind::Turnout:
            return "Weiche " + number;
        case DriverKind::Section:
            return "Abschnitt " + number;
        case DriverKind::Throttle:
            return "Fahrregler " + number;
    }
    return number;
}

std::string RoleText(DriverRole role) {
    switch (role) {
        case DriverRole::Leg1:
            return "Spule Zweig 1";
        case DriverRole::Leg2:
            return "Spule Zweig 2";
        case DriverRole::Throttle0:
            return "an Fahrregler 1";
        case DriverRole::Throttle1:
            return "an Fahrregler 2";
        case DriverRole::Direction:
            return "Richtung";
        default:
            break;
    }
    const int m = static_cast<int>(role) - static_cast<int>(DriverRole::Direction);
    return "Tempo-Bit " + std::to_string(m) + " (Wert " + std::to_string(1 << (m - 1)) + ")";
}

std::string DriverText(const OutputDriver& driver) {
    return ElementName(driver.kind, driver.index) + ": " + RoleText(driver.role);
}

}  // namespace stellpult
