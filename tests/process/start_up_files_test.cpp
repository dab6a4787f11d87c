// A settings file that is a FIFO or a device is no settings file: the start
// goes on to its message instead of waiting on it or reading forever.
#include <signal.h>
#include <sys/stat.h>

#include <thread>

#include "panel_process.h"

namespace stellpult::testing {
namespace {

struct SpecialSettings {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    friend void PrintTo(const SpecialSettings& row, std::ostream* out) { *out << row.what; }
};

class StartUp : public ::testing::TestWithParam<SpecialSettings> {};

TEST_P(StartUp, GoesOnPastASpecialSettingsFile) {
    if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
    ScratchDirectory folder;
    GetParam().make(folder.path() / "paramet.txt");
    PanelProcess panel(folder, "spur.log");
    std::this_thread::sleep_for(1500ms);
    // Past the settings the program answers a quit signal; stuck in them, it cannot.
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
    EXPECT_FALSE(panel.PortOpened());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartUp,
    ::testing::Values(SpecialSettings{"Fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
                      SpecialSettings{"LinkToDevZero",
                                      [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }}),
    [](const auto& row) { return std::string(row.param.what); });

}  // namespace
}  // namespace stellpult::testing
