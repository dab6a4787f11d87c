// The throttle apps' server as both programs make it: a face of the panel,
// with the devices the command line allows for this run. The window
// program adds its box on the "Config" page and the panel's question when
// a phone wants to drive; without a window the question is one line on
// stderr and a device is allowed with --withrottle-zulassen.
#pragma once

#include "command_line.h"
#include "withrottle_control.h"

namespace stellpult {

class MainWindow;
class PanelAssembly;

WiThrottleControl& AddWiThrottle(PanelAssembly& panel, const ProgramOptions& options);
#ifndef STELLPULT_WITHOUT_WINDOW
// The box on the "Config" page and the question at the panel.
void ShowWiThrottleIn(MainWindow& window, WiThrottleControl& control);
#endif
// Once the panel runs: on for this run when the command line says so, else as stored.
void StartWiThrottle(WiThrottleControl& control, const ProgramOptions& options);

}  // namespace stellpult
