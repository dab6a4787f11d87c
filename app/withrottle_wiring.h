// The throttle apps' server in the window program, made in one place: its
// box on the "Config" page, the panel's question when a phone wants to
// drive, and the command line's choices.
#pragma once

#include <QStringList>
#include <memory>

#include "withrottle_control.h"
#include "withrottle_options.h"

namespace stellpult {

class MainWindow;
class PanelSession;

std::unique_ptr<WiThrottleControl> MakeWiThrottle(PanelSession& session, MainWindow& window,
                                                  const WiThrottleOptions& options);
// Once the window shows: on for this run when the command line says so, else as stored.
void StartWiThrottle(WiThrottleControl& control, const WiThrottleOptions& options);

}  // namespace stellpult
