// The panel in its window, with the phones beside it.
#pragma once

#include "command_line.h"

namespace stellpult {

// `argc` and `argv` only for the toolkit; what the program does is in `options`.
int RunWindowProgram(int& argc, char** argv, const ProgramOptions& options);

}  // namespace stellpult
