#include "withrottle_lists.h"

#include "captions.h"
#include "qt_text.h"
#include "route_list.h"

namespace stellpult::withrottle {
namespace {

QString KeyText(char32_t key) { return QString::fromUcs4(&key, 1); }

// The user's name from the line's comment, else the kind and the key, else the number.
QString ElementName(const std::string& name, char32_t key, const char* kind, int index) {
    if (!name.empty()) return FromUtf8(name);
    return QString::fromUtf8(kind) + QLatin1Char(' ') + (key == kNoKey ? QString::number(index + 1) : KeyText(key));
}

// A section in a route's name: its own name, else its key.
QString SectionName(const SectionRecord& r, int index) {
    if (!r.name.empty()) return FromUtf8(r.name);
    return r.key == kNoKey ? QStringLiteral("Abschnitt %1").arg(index + 1) : KeyText(r.key);
}

const QString kThrottleNames[2] = {FromUtf8(ThrottleCaption(0)),
                                    FromUtf8(ThrottleCaption(1))};

}  // namespace

std::vector<RosterEntry> Roster(const PanelState& state) {
    std::vector<RosterEntry> roster;
    for (int t = 0; t < 2; ++t)
        if (state.Throttle(t).shown) roster.push_back({kThrottleNames[t], kThrottleAddresses[t]});
    return roster;
}

QString TurnoutSystemName(int turnout) { return QStringLiteral("W%1").arg(turnout + 1); }

std::optional<int> TurnoutOfName(QByteArrayView systemName, const PanelState& state) {
    for (int i = 0; i < state.layout.turnoutCount; ++i)
        if (TurnoutSystemName(i).toLatin1() == systemName) return i;
    return std::nullopt;
}

int TurnoutStateOf(const PanelState& state, int turnout) {
    return static_cast<int>(state.Turnout(turnout).leg == TurnoutLeg::Leg1 ? TurnoutStateCode::Closed
                                                                           : TurnoutStateCode::Thrown);
}

std::vector<ListEntry> TurnoutList(const PanelState& state) {
    std::vector<ListEntry> list;
    const auto records = state.layout.turnouts();
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        const TurnoutRecord& r = records[static_cast<std::size_t>(i)];
        list.push_back({TurnoutSystemName(i), ElementName(r.name, r.key, "Weiche", i), TurnoutStateOf(state, i)});
    }
    return list;
}

std::vector<NamedRoute> Routes(const PanelState& state) {
    std::vector<NamedRoute> routes;
    const auto records = state.layout.sections();
    const QString arrow = QStringLiteral(" \u2192 ");
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        const SectionRecord& r = records[static_cast<std::size_t>(i)];
        const QString name = SectionName(r, i);
        const QString id = QStringLiteral("A%1.").arg(i + 1);
        // A feed that is not wired is no route: it would do nothing.
        if (r.throttle0Bit != 0)
            routes.push_back(
                {id + QStringLiteral("F0"), name + arrow + kThrottleNames[0], SectionRoute{i, SectionFeed::Throttle0}});
        if (r.throttle1Bit != 0)
            routes.push_back(
                {id + QStringLiteral("F1"), name + arrow + kThrottleNames[1], SectionRoute{i, SectionFeed::Throttle1}});
        routes.push_back(
            {id + QStringLiteral("aus"), name + QStringLiteral(" aus"), SectionRoute{i, SectionFeed::Off}});
    }
    routes.push_back({QStringLiteral("AUS"), QString::fromUtf8(kAllOffCaption), AllOffRoute{}});
    routes.push_back({QStringLiteral("WEICHEN"), QString::fromUtf8(kResetTurnoutsCaption), ResetTurnoutsRoute{}});
    for (const RouteEntry& r : ListRoutes(state)) {
        routes.push_back({QStringLiteral("FS%1").arg(r.index + 1),
                          ElementName(r.name, r.key, "Fahrstra\u00DFe", r.index), LayoutRoute{r.index}});
    }
    return routes;
}

std::optional<Route> RouteOfName(QByteArrayView systemName, const PanelState& state) {
    for (const NamedRoute& r : Routes(state))
        if (r.systemName.toUtf8() == systemName) return r.route;
    return std::nullopt;
}

int RouteStateOf(const PanelState& state, const Route& route) {
    if (const auto* s = std::get_if<SectionRoute>(&route))
        return static_cast<int>(state.Section(s->section).feed == s->feed ? RouteStateCode::Active
                                                                          : RouteStateCode::Inactive);
    if (const auto* r = std::get_if<LayoutRoute>(&route)) {
        // "läuft" is neither set nor not: its pulses are still on their way.
        switch (state.RouteShown(r->route)) {
            case RouteStatus::Set:
                return static_cast<int>(RouteStateCode::Active);
            case RouteStatus::Running:
                return static_cast<int>(RouteStateCode::Inconsistent);
            case RouteStatus::Dark:
                break;
        }
    }
    return static_cast<int>(RouteStateCode::Inactive);  // buttons: nothing stays set
}

std::vector<ListEntry> RouteList(const PanelState& state) {
    std::vector<ListEntry> list;
    for (const NamedRoute& r : Routes(state)) list.push_back({r.systemName, r.userName, RouteStateOf(state, r.route)});
    return list;
}

std::function<void(Panel&)> OperationOf(const Route& route) {
    struct Visitor {
        std::function<void(Panel&)> operator()(const SectionRoute& r) const {
            return [r](Panel& p) { p.SetSectionFeed(r.section, r.feed); };
        }
        std::function<void(Panel&)> operator()(AllOffRoute) const {
            return [](Panel& p) { p.AllOff(); };
        }
        std::function<void(Panel&)> operator()(ResetTurnoutsRoute) const {
            return [](Panel& p) { p.ResetTurnouts(); };
        }
        std::function<void(Panel&)> operator()(const LayoutRoute& r) const {
            return [r](Panel& p) { p.SetRoute(r.route); };
        }
    };
    return std::visit(Visitor{}, route);
}

PhoneAction KindOf(const Route& route) {
    return std::holds_alternative<AllOffRoute>(route) ? PhoneAction::Stop : PhoneAction::Ordinary;
}

PowerCode PowerOf(const PanelState& state) {
    if (state.port == PortStatus::Lost) return PowerCode::Unknown;
    for (int i = 0; i < state.layout.sectionCount; ++i)
        if (state.Section(i).feed != SectionFeed::Off) return PowerCode::On;
    for (const ThrottleState& t : state.throttles)
        if (t.shown && t.chosen != Direction::Stop) return PowerCode::On;
    return PowerCode::Off;
}

Picture PictureOf(const PanelState& state, const std::array<Direction, 2>& lastDriven) {
    Picture p;
    // The lists carry states too; only the names and entries count as a new list.
    QByteArray names = RosterLine(Roster(state));
    for (const ListEntry& e : TurnoutList(state)) names += '\n' + e.systemName.toUtf8() + '=' + e.userName.toUtf8();
    for (const ListEntry& e : RouteList(state)) names += '\n' + e.systemName.toUtf8() + '=' + e.userName.toUtf8();
    p.lists = names;
    for (int t = 0; t < 2; ++t) {
        const ThrottleState& s = state.Throttle(t);
        const auto i = static_cast<std::size_t>(t);
        p.shown[i] = s.shown;
        p.speed[i] = SpeedOfStep(s.step);
        const Direction d = s.chosen == Direction::Stop ? lastDriven[i] : s.chosen;
        p.forward[i] = d != Direction::Reverse;
    }
    for (int i = 0; i < state.layout.turnoutCount; ++i) p.turnouts.push_back(TurnoutStateOf(state, i));
    for (const NamedRoute& r : Routes(state)) p.routes.push_back(RouteStateOf(state, r.route));
    p.power = PowerOf(state);
    return p;
}

std::vector<QByteArray> ListLines(const PanelState& state, int heartbeatSeconds) {
    return {RosterLine(Roster(state)),           PowerLine(PowerOf(state)), TurnoutTitlesLine(),
            TurnoutListLine(TurnoutList(state)), RouteTitlesLine(),         RouteListLine(RouteList(state)),
            HeartbeatLine(heartbeatSeconds)};
}

}  // namespace stellpult::withrottle
