// The command line, read before anything else: --help and --version need no
// display, and an unknown option is refused before a window is made.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace stellpult {

struct ProgramOption {
    std::string_view name;   // "--fernbedienung"
    bool takesValue;         // also accepted as NAME=VALUE
    std::string_view usage;  // its lines in the usage text
};

// Every option the program knows, in the order the usage lists them.
inline constexpr std::array kProgramOptions = {
    ProgramOption{"--fernbedienung", true,
                  "  --fernbedienung[=PORT]  die Fernbedienung f\u00FCr diesen Lauf an (Port 8413,\n"
                  "                          wenn keiner genannt ist)\n"},
    ProgramOption{"--withrottle", true,
                  "  --withrottle[=PORT]     Telefon-Apps (WiThrottle) f\u00FCr diesen Lauf an (Port 12090,\n"
                  "                          wenn keiner genannt ist)\n"},
    ProgramOption{"--withrottle-zulassen", true,
                  "  --withrottle-zulassen=ID  das Telefon ID darf in diesem Lauf fahren (mehrfach)\n"},
    ProgramOption{"--bearbeiten", false,
                  "  --bearbeiten DATEI      nur der Plan-Editor f\u00FCr die Konfigurationsdatei DATEI,\n"
                  "                          ohne Port und neben einem laufenden Stellpult\n"},
    ProgramOption{"--help", false, "  --help                  nur diese Hilfe\n"},
    ProgramOption{"--version", false, "  --version               nur die Version\n"},
};

enum class CommandLineAction {
    Run,          // the panel starts; the options are read where they are used
    ShowHelp,     // print the usage, exit 0
    ShowVersion,  // print the version, exit 0
    Wrong,        // print the problem and the usage, exit 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string problem;  // for Wrong: one line
};

// `arguments` without the program's name.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);

std::string UsageText();
std::string VersionText();

}  // namespace stellpult
