// The command line as a user types it, with and without a display: help and
// version need none, a wrong option says how it is used, and a missing
// display is one line and exit code 1, never the toolkit's abort.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "panel_process.h"

namespace stellpult::testing {
namespace {

struct Call {
    const char* what;
    const char* environment;  // put before the program by env(1)
    const char* arguments;
    int exitCode;
    const char* outputHas;  // on standard output
    const char* errorHas;   // on standard error
    bool oneErrorLine;
    friend void PrintTo(const Call& row, std::ostream* out) { *out << row.what; }
};

// Neither X11 nor Wayland, and the toolkit left to choose as on a console.
constexpr const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

std::string Read(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class CommandLine : public ::testing::TestWithParam<Call> {};

TEST_P(CommandLine, AnswersWithoutAWindow) {
    if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
    const Call& call = GetParam();
    ScratchDirectory folder;
    const std::filesystem::path out = folder.path() / "out", err = folder.path() / "err";
    // Own settings and lock folders, so that nothing of the user's is read.
    const std::string command = "cd '" + folder.path().string() + "' && env " + call.environment +
                                " XDG_CONFIG_HOME=. XDG_RUNTIME_DIR=. '" + PanelProgram() + "' " + call.arguments +
                                " >out 2>err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << Described(status);
    EXPECT_EQ(WEXITSTATUS(status), call.exitCode) << Read(err);
    EXPECT_NE(Read(out).find(call.outputHas), std::string::npos) << Read(out);
    const std::string error = Read(err);
    EXPECT_NE(error.find(call.errorHas), std::string::npos) << error;
    if (call.oneErrorLine) {
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, CommandLine,
                         ::testing::Values(Call{"Help", kNoDisplay, "--help", 0, "Aufruf: stellpult", "", false},
                                           Call{"HelpAmongOthers", kNoDisplay, "--fernbedienung --help .", 0,
                                                "--fernbedienung[=PORT]", "", false},
                                           Call{"Version", kNoDisplay, "--version", 0, "stellpult 0.", "", false},
                                           Call{"HelpNamesThrottleApps", kNoDisplay, "--help", 0,
                                                "--withrottle-zulassen=ID", "", false},
                                           Call{"ThrottleAppsPortOutOfRange", "QT_QPA_PLATFORM=offscreen",
                                                "--withrottle=70000 .", 2, "",
                                                "stellpult: --withrottle=PORT erwartet einen Port von 1 bis 65535",
                                                true},
                                           Call{"ThrottleAppsAllowWithoutId", "QT_QPA_PLATFORM=offscreen",
                                                "--withrottle-zulassen .", 2, "", "--withrottle-zulassen=ID erwartet",
                                                true},
                                           Call{"UnknownOption", kNoDisplay, "--bogus", 2, "",
                                                "unbekannte Option --bogus\nAufruf: stellpult", false},
                                           Call{"NoDisplay", kNoDisplay, "", 1, "", "stellpult: keine Anzeige", true},
                                           Call{"DisplayNotThere", "-u WAYLAND_DISPLAY DISPLAY=:97 QT_QPA_PLATFORM=xcb",
                                                "", 1, "", "stellpult: keine Anzeige (DISPLAY=:97)", true}),
                         [](const auto& row) { return std::string(row.param.what); });

}  // namespace
}  // namespace stellpult::testing
