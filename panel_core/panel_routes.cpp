// Routes: one press sets several turnouts and sections.
#include <algorithm>

#include "panel.h"
#include "route_rules.h"

namespace stellpult {

void Panel::SetRoute(int i) {
    if (InWiringTest() || closed_ || Unplugged()) return;
    const std::span<const RouteRecord> routes = state_.layout.routes();
    if (i < 0 || i >= static_cast<int>(routes.size())) return;
    const auto index = static_cast<std::size_t>(i);
    if (!RouteUsable(routes[index], state_.layout)) return;
    RouteState& route = state_.routes[index];
    if (route.running || route.waiting) return;
    for (std::size_t j = 0; j < routes.size(); ++j) {
        const RouteState& other = state_.routes[j];
        if ((other.running || other.waiting) && RoutesShareAnElement(routes[index], routes[j])) {
            route.waiting = true;
            waitingRoutes_.push_back(index);
            return;
        }
    }
    StartRoute(index);
    SendOutputs();
}

// Sections first, so that they go out with the first group of coils.
void Panel::StartRoute(std::size_t index) {
    const RouteRecord& record = state_.layout.routes()[index];
    RouteState& route = state_.routes[index];
    for (const RoutePart& part : record.parts) {
        if (part.kind == RoutePartKind::Section && state_.sections[part.Index()].feed != part.feed)
            WriteSectionFeed(static_cast<int>(part.Index()), part.feed);
    }
    route.pulsed.reset();
    for (const RoutePart& part : record.parts) {
        if (part.kind != RoutePartKind::Turnout) continue;
        TurnoutState& turnout = state_.turnouts[part.Index()];
        // On the wanted leg, or on its way there: no pulse again.
        if (turnout.leg == part.leg) continue;
        turnout.leg = part.leg;
        PulseShownLeg(part.Index());
        route.pulsed.set(part.Index());
    }
    route.running = route.pulsed.any();
}

bool Panel::AdvanceRoutes() {
    const std::span<const RouteRecord> routes = state_.layout.routes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        RouteState& route = state_.routes[i];
        if (!route.running) continue;
        bool busy = false;
        for (std::size_t t = 0; t < state_.layout.turnouts().size(); ++t) {
            if (route.pulsed.test(t) && (state_.turnouts[t].Pulsing() || state_.turnouts[t].waiting)) busy = true;
        }
        route.running = busy;
    }
    // Nothing reaches the layout meanwhile; the return's all-clear drops them.
    if (InWiringTest() || Unplugged()) return false;
    bool started = false;
    // In the order they came: one that shares an element with a route
    // still waiting before it waits on.
    std::vector<std::size_t> blocked;
    for (auto it = waitingRoutes_.begin(); it != waitingRoutes_.end();) {
        const RouteRecord& record = routes[*it];
        const auto shares = [&](std::size_t j) { return RoutesShareAnElement(record, routes[j]); };
        bool free = std::none_of(blocked.begin(), blocked.end(), shares);
        for (std::size_t j = 0; j < routes.size() && free; ++j) {
            if (state_.routes[j].running && shares(j)) free = false;
        }
        if (!free) {
            blocked.push_back(*it);
            ++it;
            continue;
        }
        const std::size_t index = *it;
        it = waitingRoutes_.erase(it);
        state_.routes[index].waiting = false;
        StartRoute(index);
        started = true;
    }
    return started;
}

void Panel::DropRoutes(bool running) {
    for (std::size_t i : waitingRoutes_) state_.routes[i].waiting = false;
    waitingRoutes_.clear();
    if (!running) return;
    for (RouteState& route : state_.routes) {
        route.running = false;
        route.pulsed.reset();
    }
}

RouteStatus PanelState::RouteShown(int i) const {
    const auto index = static_cast<std::size_t>(i);
    const RouteState& route = routes[index];
    if (route.running || route.waiting) return RouteStatus::Running;
    for (const RoutePart& part : layout.routes()[index].parts) {
        if (part.kind == RoutePartKind::Turnout) {
            if (part.Index() >= layout.turnouts().size()) return RouteStatus::Dark;
            const TurnoutState& turnout = turnouts[part.Index()];
            if (turnout.leg != part.leg || turnout.latchedLeg != part.leg || turnout.waiting) return RouteStatus::Dark;
        } else {
            if (part.Index() >= layout.sections().size() || sections[part.Index()].feed != part.feed)
                return RouteStatus::Dark;
        }
    }
    return layout.routes()[index].parts.empty() ? RouteStatus::Dark : RouteStatus::Set;
}

}  // namespace stellpult
