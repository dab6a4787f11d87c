// A quit signal at any moment ends running pulses, closes the port and ends
// the program with exit code 0; a second signal is caught like the first.
#include <signal.h>

#include <thread>

#include "panel_process.h"

namespace stellpult::testing {
namespace {

constexpr const char* kCoilPulsing = "01";
constexpr const char* kCoilsClear = "00";
// With kSlowLayout.
const PanelProcess::Environment kSlowSends = {{"STELLPULT_DELAY_US", kLongestDelayUnit}};

class QuitSignal : public ::testing::Test {
protected:
    void SetUp() override {
        if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
        folder.Write("anlage.txt", kSmallLayout);
        folder.Write("paramet.txt", kSettings);
    }
    static std::string Coils(const std::string& latch) { return latch.substr(0, 2); }

    ScratchDirectory folder;
};

// From the moment the single-copy lock exists, before any window.
TEST_F(QuitSignal, BeforeTheWindowIsShown) {
    PanelProcess panel(folder, "spur.log");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder.path() / "laufzeit" / "stellpult.lock"); }, 20s));
    panel.Signal(SIGHUP);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
    const std::vector<std::string> latches = panel.Latches();
    if (!latches.empty()) {
        EXPECT_EQ(Coils(latches.back()), kCoilsClear);
    }
}

// Nothing more opens after the message: no window, no green lamp, no send.
TEST_F(QuitSignal, DuringTheStartUpMessage) {
    folder.Write("paramet.txt", " 0 \r\n\r\n");  // a port, but no layout: "Bitte eine Konfigurationsdatei auswählen"
    PanelProcess panel(folder, "spur.log");
    ASSERT_TRUE(WaitFor([&] { return panel.PortOpened(); }, 20s));
    std::this_thread::sleep_for(500ms);  // the message is up
    panel.Signal(SIGINT);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
    EXPECT_TRUE(panel.Latches().empty());
}

// The load's first send, which starts a pulse, is running: it is broken off
// before its latch, so that no coil comes on and the program ends at once.
TEST_F(QuitSignal, DuringTheFirstLoad) {
    folder.Write("anlage.txt", kSlowLayout);
    PanelProcess panel(folder, "spur.log", kSlowSends);
    ASSERT_TRUE(WaitFor([&] { return panel.PortOpened(); }, 20s));
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(30s)), "exit code 0");
    const std::vector<std::string> latches = panel.Latches();
    // A signal that came only after the latch: the pulse ends.
    if (!latches.empty()) {
        EXPECT_EQ(Coils(latches.front()), kCoilPulsing);
        EXPECT_EQ(Coils(latches.back()), kCoilsClear);
    }
    EXPECT_LE(latches.size(), 2u);
}

// The window is up and the pulse's end is being sent; the same signal
// twice, the second before the first could be acted on.
TEST_F(QuitSignal, TwiceDuringASend) {
    folder.Write("anlage.txt", kSlowLayout);
    PanelProcess panel(folder, "spur.log", kSlowSends);
    ASSERT_TRUE(WaitFor([&] { return !panel.Latches().empty(); }, 20s));
    std::this_thread::sleep_for(1500ms);
    panel.Signal(SIGTERM);
    std::this_thread::sleep_for(50ms);
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(30s)), "exit code 0");
    EXPECT_EQ(Coils(panel.Latches().back()), kCoilsClear);
}

}  // namespace
}  // namespace stellpult::testing
