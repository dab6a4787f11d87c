// The routes as a face other than the window lists and sets them (the
// phone page has its own messages): the usable routes by their index among
// the route lines, and a press that takes the session's one input path.
#pragma once

#include <string>
#include <vector>

#include "panel_session.h"

namespace stellpult {

struct RouteEntry {
    int index = 0;         // among the fahrstrasse lines, as Panel::SetRoute takes it
    char32_t key = U' ';
    std::string name;      // the line comment, UTF-8; may be empty
    RouteStatus status = RouteStatus::Dark;
};

// Only routes that have a button in the window.
std::vector<RouteEntry> ListRoutes(const PanelState& state);

// A remote face's press: false (nothing runs) while another operation is
// under way, as for every action from a phone.
bool SetRouteRemotely(PanelSession& session, int index);

}  // namespace stellpult
