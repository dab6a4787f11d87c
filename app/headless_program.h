// The panel without a screen: a service by the layout, the phones its face.
// No display is needed: a core application, no window system.
#pragma once

#include "command_line.h"

namespace stellpult {

int RunHeadlessProgram(int& argc, char** argv, const ProgramOptions& options);

}  // namespace stellpult
