// The command line, read once before anything else: --help and --version
// need no display, and a wrong call is refused before a window is made. What
// it asks for goes to the parts that act on it; no face sees the arguments.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stellpult {

enum class CommandLineAction {
    Run,          // the panel starts
    ShowHelp,     // print the usage, exit 0
    ShowVersion,  // print the version, exit 0
    Wrong,        // print the problem and the usage, exit 2
};

// Everything the command line asks for.
struct ProgramOptions {
    CommandLineAction action = CommandLineAction::Run;
    std::string problem;                            // for Wrong: one line
    bool withoutWindow = false;                     // --ohne-fenster
    bool measureChain = false;                      // --kette-messen
    std::optional<std::uint16_t> remotePort;        // --fernbedienung[=PORT]
    std::optional<std::uint16_t> withrottlePort;    // --withrottle[=PORT]
    std::vector<std::string> withrottleAllowed;     // --withrottle-zulassen=ID, each
    std::optional<std::filesystem::path> editFile;  // --bearbeiten DATEI
    std::optional<std::filesystem::path> folder;    // ORDNER, absolute; an existing folder
};

enum class OptionValue {
    None,      // --ohne-fenster
    Optional,  // --fernbedienung or --fernbedienung=PORT
    Next,      // --bearbeiten DATEI
};

using OptionalValue = std::optional<std::string_view>;

// The two programs that read this command line: the usage and the version
// name the one called and list what it takes.
enum class Program {
    Panel,               // stellpult, with its window or --ohne-fenster
    PanelWithoutWindow,  // stellpult-ohne-fenster, the service's program
};

struct ProgramOption {
    std::string_view name;  // "--fernbedienung"
    OptionValue value;
    std::string_view usage;  // its lines in the usage text
    bool windowProgramOnly;  // left out of the usage of the program without a window
    // Takes the option into `options`; a German problem line when its value
    // is wrong or missing, else empty.
    std::string (*take)(ProgramOptions& options, OptionalValue value);
};

// Every option the program knows, in the order the usage lists them. A new
// option is one entry here.
extern const std::span<const ProgramOption> kProgramOptions;

// `arguments` without the program's name. The toolkit's own options (one
// dash: -platform xcb, -style fusion, ...) are passed over with their values.
ProgramOptions ReadCommandLine(std::span<const std::string_view> arguments);

std::string UsageText(Program program);
std::string VersionText(Program program);

}  // namespace stellpult
