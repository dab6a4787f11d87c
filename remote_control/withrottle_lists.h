// What the throttle apps see of the panel: the throttles as a roster, the
// turnouts and the routes with their names, and the state of each, in the
// protocol's numbers. Read from the panel's state only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "panel_session.h"
#include "withrottle_protocol.h"

namespace stellpult::withrottle {

// A section put straight on one feed ("a → Fahrregler 0", "a aus").
struct SectionRoute {
    int section;
    SectionFeed feed;
};
struct AllOffRoute {};         // "Alles aus"
struct ResetTurnoutsRoute {};  // "Weichen nochmal stellen"
// A fahrstrasse line of the layout, by its index among them.
struct LayoutRoute {
    int route;
};
using Route = std::variant<SectionRoute, AllOffRoute, ResetTurnoutsRoute, LayoutRoute>;

struct NamedRoute {
    QString systemName;
    QString userName;
    Route route;
};

// The shown throttles, as "Fahrregler 0" and "Fahrregler 1".
std::vector<RosterEntry> Roster(const PanelState& state);

// Turnout i is "W<i+1>" to the apps: closed is leg 1, thrown is leg 2.
QString TurnoutSystemName(int turnout);
std::optional<int> TurnoutOfName(QByteArrayView systemName, const PanelState& state);
int TurnoutStateOf(const PanelState& state, int turnout);
std::vector<ListEntry> TurnoutList(const PanelState& state);

// Per section one route per wired feed and one to switch it off, then
// "Alles aus" and "Weichen nochmal stellen", then the layout's own routes
// that have a button ("FS2" for the second fahrstrasse line).
std::vector<NamedRoute> Routes(const PanelState& state);
std::optional<Route> RouteOfName(QByteArrayView systemName, const PanelState& state);
int RouteStateOf(const PanelState& state, const Route& route);
std::vector<ListEntry> RouteList(const PanelState& state);
std::function<void(Panel&)> OperationOf(const Route& route);
PhoneAction KindOf(const Route& route);  // "Alles aus" is a stop

// Off once everything is off (every section off, both throttles on stop),
// unknown while the port is lost, else on.
PowerCode PowerOf(const PanelState& state);

// What the apps were told last, to send only what changed.
struct Picture {
    QByteArray lists;  // roster, turnout and route lists: new after a load that changed them
    std::array<bool, 2> shown{};
    std::array<int, 2> speed{};
    std::array<bool, 2> forward{};
    std::vector<int> turnouts;
    std::vector<int> routes;
    PowerCode power = PowerCode::Unknown;
};
// `lastDriven`: per throttle the direction it last ran in; an app has no
// stop, so a throttle on "s" shows that direction at speed 0.
Picture PictureOf(const PanelState& state, const std::array<Direction, 2>& lastDriven);

// The greeting's lines after VN2.0, in order.
std::vector<QByteArray> ListLines(const PanelState& state, int heartbeatSeconds);

}  // namespace stellpult::withrottle
