#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "remote_limits.h"
#include "withrottle_limits.h"

namespace stellpult {
namespace {

namespace fs = std::filesystem;

std::string TakeWithoutWindow(ProgramOptions& options, OptionalValue) {
    options.withoutWindow = true;
    return {};
}

// A port from 1 to 65535, or `fallback` when none is given.
std::string TakePort(std::optional<std::uint16_t>& port, OptionalValue value, std::uint16_t fallback,
                     std::string_view option) {
    if (!value) {
        port = fallback;
        return {};
    }
    unsigned number = 0;
    const char* last = value->data() + value->size();
    const auto [end, error] = std::from_chars(value->data(), last, number);
    if (value->empty() || error != std::errc() || end != last || number < 1 || number > 65535)
        return "stellpult: " + std::string(option) + "=PORT erwartet einen Port von 1 bis 65535";
    port = static_cast<std::uint16_t>(number);
    return {};
}

std::string TakeMeasureChain(ProgramOptions& options, OptionalValue) {
    options.measureChain = true;
    return {};
}

std::string TakeRemote(ProgramOptions& options, OptionalValue value) {
    return TakePort(options.remotePort, value, kDefaultRemotePort, "--fernbedienung");
}

std::string TakeWiThrottle(ProgramOptions& options, OptionalValue value) {
    return TakePort(options.withrottlePort, value, kDefaultWiThrottlePort, "--withrottle");
}

std::string TakeWiThrottleAllowed(ProgramOptions& options, OptionalValue value) {
    std::string_view id = value.value_or(std::string_view());
    while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
    while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
    if (id.empty()) return "stellpult: --withrottle-zulassen=ID erwartet die Kennung eines Telefons";
    options.withrottleAllowed.emplace_back(id);
    return {};
}

std::string TakeEditFile(ProgramOptions& options, OptionalValue value) {
    if (!value || value->empty()) return "stellpult: --bearbeiten erwartet eine Konfigurationsdatei";
    options.editFile = fs::path(*value);
    return {};
}

std::string TakeHelp(ProgramOptions& options, OptionalValue) {
    // The first of --help and --version wins, as in most programs.
    if (options.action == CommandLineAction::Run) options.action = CommandLineAction::ShowHelp;
    return {};
}

std::string TakeVersion(ProgramOptions& options, OptionalValue) {
    if (options.action == CommandLineAction::Run) options.action = CommandLineAction::ShowVersion;
    return {};
}

const ProgramOption kOptions[] = {
    {"--ohne-fenster", OptionValue::None,
     "  --ohne-fenster          ohne Bildschirm: das Stellpult l\u00E4uft als Dienst, das\n"
     "                          Telefon ist seine Bedienung (die Fernbedienung ist an)\n",
     true, TakeWithoutWindow},
    {"--fernbedienung", OptionValue::Optional,
     "  --fernbedienung[=PORT]  die Fernbedienung f\u00FCr diesen Lauf an (Port 8413,\n"
     "                          wenn keiner genannt ist)\n",
     false, TakeRemote},
    {"--withrottle", OptionValue::Optional,
     "  --withrottle[=PORT]     Telefon-Apps (WiThrottle) f\u00FCr diesen Lauf an (Port 12090,\n"
     "                          wenn keiner genannt ist)\n",
     false, TakeWiThrottle},
    {"--withrottle-zulassen", OptionValue::Optional,
     "  --withrottle-zulassen=ID  das Telefon ID darf in diesem Lauf fahren (mehrfach)\n", false,
     TakeWiThrottleAllowed},
    {"--bearbeiten", OptionValue::Next,
     "  --bearbeiten DATEI      nur der Plan-Editor f\u00FCr die Konfigurationsdatei DATEI,\n"
     "                          ohne Port und neben einem laufenden Stellpult\n",
     true, TakeEditFile},
    {"--kette-messen", OptionValue::None,
     "  --kette-messen [ORDNER] nur die Registerkette \u00FCber ihre R\u00FCckleitung messen\n"
     "                          (Port aus paramet.txt), ohne Fenster\n",
     false, TakeMeasureChain},
    {"--help", OptionValue::None, "  --help                  nur diese Hilfe\n", false, TakeHelp},
    {"--version", OptionValue::None, "  --version               nur die Version\n", false, TakeVersion},
};

// The toolkit's options that take the next argument as their value.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-style", "-stylesheet", "-session", "-display", "-geometry", "-title", "-name"};

const ProgramOption* Known(std::string_view argument, OptionalValue* value) {
    for (const ProgramOption& option : kOptions) {
        if (argument == option.name) return &option;
        if (option.value != OptionValue::None && argument.starts_with(option.name) &&
            argument.size() > option.name.size() && argument[option.name.size()] == '=') {
            *value = argument.substr(option.name.size() + 1);
            return &option;
        }
    }
    return nullptr;
}

// The folder named: absolute, without a trailing separator, and existing.
std::string TakeFolder(ProgramOptions& options, std::string_view argument) {
    if (options.folder) return "stellpult: nur ein Ordner erwartet";
    fs::path folder = fs::absolute(fs::path(argument)).lexically_normal();
    if (folder.filename().empty() && folder != folder.root_path()) folder = folder.parent_path();  // "ordner/"
    std::error_code error;
    if (!fs::is_directory(folder, error)) return "stellpult: " + std::string(argument) + " ist kein Ordner";
    options.folder = folder;
    return {};
}

ProgramOptions Wrong(std::string problem) {
    ProgramOptions options;
    options.action = CommandLineAction::Wrong;
    options.problem = std::move(problem);
    return options;
}

}  // namespace

const std::span<const ProgramOption> kProgramOptions(kOptions);

ProgramOptions ReadCommandLine(std::span<const std::string_view> arguments) {
    ProgramOptions options;
    std::string folderProblem;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!argument.starts_with("--")) {
            if (argument.starts_with("-") && argument.size() > 1) {
                if (std::ranges::find(kToolkitOptionsWithValue, argument) != std::end(kToolkitOptionsWithValue)) ++i;
                continue;
            }
            // Help and version answer even beside a wrong folder.
            if (folderProblem.empty()) folderProblem = TakeFolder(options, argument);
            continue;
        }
        OptionalValue value;
        const ProgramOption* option = Known(argument, &value);
        if (option == nullptr) return Wrong("stellpult: unbekannte Option " + std::string(argument));
        if (option->value == OptionValue::Next && !value && i + 1 < arguments.size()) value = arguments[++i];
        if (std::string problem = option->take(options, value); !problem.empty()) return Wrong(std::move(problem));
    }
    if (options.action != CommandLineAction::Run) return options;
    if (!folderProblem.empty() && !options.editFile) return Wrong(std::move(folderProblem));
    return options;
}

std::string UsageText(Program program) {
    const bool withWindow = program == Program::Panel;
    std::string text;
    if (withWindow) {
        text =
            "Aufruf: stellpult [OPTION]... [ORDNER]\n"
            "        stellpult --ohne-fenster [--fernbedienung[=PORT]] [ORDNER]\n"
            "Das Stellpult einer analogen Modellbahn. ORDNER ist der Arbeitsordner mit den\n"
            "Konfigurationsdateien (*.txt) und paramet.txt; ohne ihn der Startordner oder\n"
            "der Ordner vom letzten Mal.\n";
    } else {
        text =
            "Aufruf: stellpult-ohne-fenster [OPTION]... [ORDNER]\n"
            "Das Stellpult einer analogen Modellbahn ohne Bildschirm, wie stellpult\n"
            "--ohne-fenster: das Telefon ist seine Bedienung (die Fernbedienung ist an,\n"
            "Port 8413). ORDNER ist der Arbeitsordner mit den Konfigurationsdateien (*.txt)\n"
            "und paramet.txt; ohne ihn der Startordner oder der Ordner vom letzten Mal.\n";
    }
    text += "\n";
    for (const ProgramOption& option : kOptions) {
        if (withWindow || !option.windowProgramOnly) text += option.usage;
    }
    text += withWindow ? "\n"
                         "Ohne Fenster geht jede Meldung als eine Zeile auf die Fehlerausgabe; SIGHUP\n"
                         "l\u00E4dt paramet.txt und die Konfigurationsdatei neu, SIGTERM und SIGINT beenden.\n"
                         "\n"
                       : "\n"
                         "Jede Meldung geht als eine Zeile auf die Fehlerausgabe; SIGHUP l\u00E4dt\n"
                         "paramet.txt und die Konfigurationsdatei neu, SIGTERM und SIGINT beenden.\n"
                         "\n";
    if (withWindow) {
        text +=
            "Exit-Status: 0 nach \u201EEnde\u201C oder SIGTERM, 1 ohne Anzeige, wenn das Stellpult\n"
            "schon l\u00E4uft oder der Ordner ohne Fenster nicht beschreibbar ist, 2 bei einem\n"
            "falschen Aufruf (unbekannte Option, kein solcher Ordner).\n";
    } else {
        text +=
            "Exit-Status: 0 nach SIGTERM oder SIGINT, 1 wenn das Stellpult schon l\u00E4uft oder\n"
            "der Ordner nicht beschreibbar ist, 2 bei einem falschen Aufruf (unbekannte\n"
            "Option, kein solcher Ordner).\n";
    }
    text +=
        "Mit --kette-messen: 0 mit gefundener Kette, 1 ohne R\u00FCckleitung oder wenn das\n"
        "Muster nicht zur\u00FCckkam, 2 wenn nichts gemessen werden konnte.\n";
    return text;
}

std::string VersionText(Program program) {
    return std::string(program == Program::Panel ? "stellpult" : "stellpult-ohne-fenster") + " " STELLPULT_VERSION "\n";
}

}  // namespace stellpult
