// What the boards behind the simulated chain are like: read, for tests and
// demos, from a file beside its trace (TRACE.kette), one statement a line:
//   register N          the chain is N registers long (1 to 32)
//   ohne-rueckleitung   no return wire: the return line stays at 0
//   invertiert          the return line reads inverted, as through an RS-232 level shifter
//   stufe S 0|1         stage S (1 to 256) is stuck at that level
//   bruch K             the cable after register K is off: the registers
//                       beyond it get no clock and no latch
// Blank lines and lines starting with '#' are comments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stellpult {

struct StuckStage {
    int stage = 0;  // 1 = the stage nearest the port
    bool level = false;
};

struct ChainBoards {
    int registers = 0;  // 0: as long as the longest image shifted in
    bool returnWire = true;
    bool inverted = false;
    std::vector<StuckStage> stuck;
    int brokenAfter = 0;  // registers reached; 0: no break
};

// The file's boards; nothing and a German reason (with the line number) when
// a line is not one of the statements above. A missing file: the default boards.
std::optional<ChainBoards> ReadChainBoards(const std::string& path, std::string& reason);
// The file beside the trace `tracePath`.
inline std::string ChainBoardsFile(const std::string& tracePath) { return tracePath + ".kette"; }

}  // namespace stellpult
