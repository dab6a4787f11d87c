// stellpult: the control panel of an analog model railway.
//   stellpult [OPTION]... [ORDNER]   (command_line.h lists the options)
//   stellpult --ohne-fenster [--fernbedienung[=PORT]] [ORDNER]
//   stellpult-ohne-fenster [OPTION]... [ORDNER]  (built from this file too)
//   stellpult --bearbeiten DATEI
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "chain_measuring_run.h"
#include "command_line.h"
#include "headless_program.h"
#include "quit_signals.h"
#ifndef STELLPULT_WITHOUT_WINDOW
#include "window_program.h"
#endif

#ifdef STELLPULT_WITHOUT_WINDOW
constexpr stellpult::Program kThisProgram = stellpult::Program::PanelWithoutWindow;
#else
constexpr stellpult::Program kThisProgram = stellpult::Program::Panel;
#endif

int main(int argc, char** argv) {
    // The command line before anything else: --help and --version need no display.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const stellpult::ProgramOptions options = stellpult::ReadCommandLine(arguments);
    switch (options.action) {
        case stellpult::CommandLineAction::ShowHelp:
            std::fputs(stellpult::UsageText(kThisProgram).c_str(), stdout);
            return 0;
        case stellpult::CommandLineAction::ShowVersion:
            std::fputs(stellpult::VersionText(kThisProgram).c_str(), stdout);
            return 0;
        case stellpult::CommandLineAction::Wrong:
            std::fprintf(stderr, "%s\n%s", options.problem.c_str(), stellpult::UsageText(kThisProgram).c_str());
            return 2;
        case stellpult::CommandLineAction::Run:
            break;
    }
    if (options.measureChain) return stellpult::RunChainMeasuring(options);
    // From here on a quit signal ends the program with exit code 0.
    stellpult::CatchQuitSignals();
#ifdef STELLPULT_WITHOUT_WINDOW
    return stellpult::RunHeadlessProgram(argc, argv, options);
#else
    if (options.withoutWindow) return stellpult::RunHeadlessProgram(argc, argv, options);
    return stellpult::RunWindowProgram(argc, argv, options);
#endif
}
