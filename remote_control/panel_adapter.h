// Where the remote control turns the panel's state into the page's JSON and
// names its operations: the plan and the state as JSON for the page, and
// each action as the panel operation its click in the window runs. (The
// server reads the throttles' silence settings from the state itself.)
#pragma once

#include <QJsonObject>
#include <functional>

#include "panel_session.h"
#include "remote_protocol.h"

namespace stellpult {

class Panel;
struct PanelState;

PanelExtent ExtentOf(const PanelState& state);
// Where everything stands, in twips, with the keys on the buttons: changes
// only with a load.
QJsonObject PlanJson(const PanelState& state);
// What every element shows now, in the window's colours.
QJsonObject StateJson(const PanelState& state);
std::function<void(Panel&)> OperationFor(const RemoteAction& action);
// "Alles aus" is a stop: it acts even while the panel is busy.
PhoneAction KindOf(const RemoteAction& action);

}  // namespace stellpult
