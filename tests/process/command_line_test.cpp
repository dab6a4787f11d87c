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
                                                "stellpult: --withrottle=PORT erwartet einen Port von 1 bis 65535\nAufruf: stellpult",
                                                false},
                                           Call{"ThrottleAppsAllowWithoutId", "QT_QPA_PLATFORM=offscreen",
                                                "--withrottle-zulassen .", 2, "",
                                                "--withrottle-zulassen=ID erwartet die Kennung eines Telefons\nAufruf: stellpult",
                                                false},
                                           Call{"UnknownOption", kNoDisplay, "--bogus", 2, "",
                                                "unbekannte Option --bogus\nAufruf: stellpult", false},
                                           Call{"NoDisplay", kNoDisplay, "", 1, "", "stellpult: keine Anzeige", true},
                                           // Without a window: no display needed, the same refusals.
                                           Call{"WithoutWindowNoSuchFolder", kNoDisplay, "--ohne-fenster ./fehlt", 2, "",
                                                "stellpult: ./fehlt ist kein Ordner\nAufruf: stellpult", false},
                                           Call{"WithoutWindowBadPort", kNoDisplay, "--ohne-fenster --fernbedienung=0", 2,
                                                "", "erwartet einen Port von 1 bis 65535", false},
                                           Call{"WithoutWindowEditor", kNoDisplay, "--ohne-fenster --bearbeiten a.txt", 2,
                                                "", "stellpult: --bearbeiten braucht ein Fenster", true},
                                           Call{"DisplayNotThere", "-u WAYLAND_DISPLAY DISPLAY=:97 QT_QPA_PLATFORM=xcb",
                                                "", 1, "", "stellpult: keine Anzeige (DISPLAY=:97)", true}),
                         [](const auto& row) { return std::string(row.param.what); });

// --kette-messen on the simulated chain, as the folder's paramet.txt names
// it: one line, the exit code says what it found, and nothing is latched.
TEST(CommandLine, MeasuresTheChainWithoutADisplay) {
    if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
    const struct {
        const char* boards;
        const char* settings;
        int exitCode;
        const char* output;
    } cases[] = {
        {"register 4\n", " 0 \r\nanlage.txt\r\n", 0, "4 Register (32 Bit), R\u00FCckleitung nicht invertiert\n"},
        {"register 3\ninvertiert\n", " 0 \r\nanlage.txt\r\n", 0,
         "3 Register (24 Bit), R\u00FCckleitung invertiert; die Konfigurationsdatei nennt 4 Register (bytes 4): 1 "
         "fehlt\n"},
        {"register 4\nohne-rueckleitung\n", " 0 \r\nanlage.txt\r\n", 1, "keine R\u00FCckleitung\n"},
        {"register 4\n", "-1 \r\nanlage.txt\r\n", 2, ""},  // no port chosen
    };
    for (const auto& c : cases) {
        ScratchDirectory folder;
        folder.Write("anlage.txt", "bytes 4\nagleis 3 0 1 1 2 2 b\n");
        folder.Write("paramet.txt", c.settings);
        folder.Write("spur.log.kette", c.boards);
        const std::string command = "cd '" + folder.path().string() + "' && env " + kNoDisplay +
                                    " STELLPULT_COM1=sim:spur.log XDG_CONFIG_HOME=. XDG_RUNTIME_DIR=. '" +
                                    PanelProgram() + "' --kette-messen . >out 2>err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << Described(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.boards << Read(folder.path() / "err");
        EXPECT_EQ(Read(folder.path() / "out"), c.output) << c.boards;
        EXPECT_EQ(Read(folder.path() / "spur.log"), "");  // not one latch
    }
}

}  // namespace
}  // namespace stellpult::testing
