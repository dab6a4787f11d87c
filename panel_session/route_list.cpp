#include "route_list.h"

#include "route_rules.h"

namespace stellpult {

std::vector<RouteEntry> ListRoutes(const PanelState& state) {
    std::vector<RouteEntry> entries;
    const std::span<const RouteRecord> routes = state.layout.routes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        if (!RouteUsable(routes[i], state.layout)) continue;
        const int index = static_cast<int>(i);
        entries.push_back({index, routes[i].key, routes[i].name, state.RouteShown(index)});
    }
    return entries;
}

bool SetRouteRemotely(PanelSession& session, int index) {
    return session.RunRemote([index](Panel& panel) { panel.SetRoute(index); });
}

}  // namespace stellpult
