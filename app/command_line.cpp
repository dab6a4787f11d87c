#include "command_line.h"

namespace stellpult {
namespace {

const ProgramOption* Known(std::string_view argument) {
    for (const ProgramOption& option : kProgramOptions) {
        if (argument == option.name) return &option;
        if (option.takesValue && argument.starts_with(option.name) && argument.size() > option.name.size() &&
            argument[option.name.size()] == '=') {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
    CommandLine line;
    for (const std::string_view argument : arguments) {
        // Single-dash options (-platform, -style, ...) are the toolkit's own.
        if (!argument.starts_with("--")) continue;
        const ProgramOption* option = Known(argument);
        if (option == nullptr) {
            return {CommandLineAction::Wrong, "stellpult: unbekannte Option " + std::string(argument)};
        }
        // The first of --help and --version wins, as in most programs.
        if (option->name == "--help" && line.action == CommandLineAction::Run)
            line.action = CommandLineAction::ShowHelp;
        if (option->name == "--version" && line.action == CommandLineAction::Run) {
            line.action = CommandLineAction::ShowVersion;
        }
    }
    return line;
}

std::string UsageText() {
    std::string text =
        "Aufruf: stellpult [OPTION]... [ORDNER]\n"
        "Das Stellpult einer analogen Modellbahn. ORDNER ist der Arbeitsordner mit den\n"
        "Konfigurationsdateien (*.txt) und paramet.txt; ohne ihn der Startordner oder\n"
        "der Ordner vom letzten Mal.\n"
        "\n";
    for (const ProgramOption& option : kProgramOptions) text += option.usage;
    text +=
        "\n"
        "Exit-Status: 0 nach \u201EEnde\u201C, 1 ohne Anzeige oder wenn das Stellpult schon\n"
        "l\u00E4uft, 2 bei einem falschen Aufruf.\n";
    return text;
}

std::string VersionText() { return "stellpult " STELLPULT_VERSION "\n"; }

}  // namespace stellpult
