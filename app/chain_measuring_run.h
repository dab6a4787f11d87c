// stellpult --kette-messen [ORDNER]: measures the register chain through its
// return wire on the port the folder's paramet.txt names, without a window
// and without latching anything, and prints the result in one line.
#pragma once

#include "command_line.h"

namespace stellpult {

// Exit codes: 0 a chain was found, 1 none (no return wire, or the pattern
// did not come back), 2 nothing could be measured (no port chosen, the port
// did not open, a line call failed).
int RunChainMeasuring(const ProgramOptions& options);

}  // namespace stellpult
