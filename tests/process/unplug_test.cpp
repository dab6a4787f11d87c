// The simulated chain unplugged under the running program (its trace file's
// ".getrennt" marker) and plugged in again: the program notices, sends
// nothing meanwhile, opens the chain again by itself, and the first image
// latched after the return is the all-clear. A quit while it is unplugged
// ends the program as always.
#include <signal.h>

#include <thread>

#include "panel_process.h"

namespace stellpult::testing {
namespace {

// With kSlowLayout.
const PanelProcess::Environment kSlowSends = {{"STELLPULT_DELAY_US", kLongestDelayUnit}};

class Unplugged : public ::testing::Test {
protected:
    void SetUp() override {
        if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
        folder.Write("anlage.txt", kSmallLayout);
        folder.Write("paramet.txt", kSettings);
    }

    // Plugs the chain in again and waits for the first latch of a new
    // opening: the all-clear.
    static void ExpectAllClearAfterPlugIn(PanelProcess& panel, std::size_t openingsBefore) {
        panel.PlugIn();
        const auto plugged = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] { return panel.LatchesByOpening().size() > openingsBefore; }, 20s))
            << "not opened again";
        const auto latched = std::chrono::steady_clock::now();
        const std::vector<std::string> opening = panel.LatchesByOpening().back();
        ASSERT_FALSE(opening.front().empty());
        EXPECT_EQ(opening.front().find('1'), std::string::npos) << opening.front();  // of either chain length
        std::printf("plugged in to the all-clear latch: %.0f ms\n",
                    std::chrono::duration<double, std::milli>(latched - plugged).count());
    }

    ScratchDirectory folder;
};

// Nothing is sent while the panel stands: the device's absence is noticed
// by itself.
TEST_F(Unplugged, DuringOperation) {
    PanelProcess panel(folder, "spur.log");
    ASSERT_TRUE(WaitFor([&] { return panel.Latches().size() >= 2; }, 20s));  // the load's pulse and its end
    panel.Unplug();
    std::this_thread::sleep_for(1s);
    ExpectAllClearAfterPlugIn(panel, 1);
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
}

// The load's first send is running: it fails, and nothing of it latches.
TEST_F(Unplugged, DuringASend) {
    folder.Write("anlage.txt", kSlowLayout);
    PanelProcess panel(folder, "spur.log", kSlowSends);
    ASSERT_TRUE(WaitFor([&] { return panel.PortOpened(); }, 20s));
    std::this_thread::sleep_for(300ms);
    panel.Unplug();
    std::this_thread::sleep_for(3s);  // the send ends, failed
    EXPECT_TRUE(panel.Latches().empty());
    ExpectAllClearAfterPlugIn(panel, 0);
    EXPECT_EQ(panel.Latches().size(), 1u);
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
}

// The load's pulse has latched; its end cannot be sent. The all-clear
// after the return ends it.
TEST_F(Unplugged, WhileAPulseRuns) {
    PanelProcess panel(folder, "spur.log");
    ASSERT_TRUE(WaitFor([&] { return !panel.Latches().empty(); }, 20s));
    panel.Unplug();
    const std::vector<std::string> before = panel.Latches();
    ASSERT_EQ(before.size(), 1u) << "the pulse ended before the unplug";
    EXPECT_EQ(before.front().substr(0, 2), "01");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(panel.Latches(), before);
    ExpectAllClearAfterPlugIn(panel, 1);
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
}

// A quit signal while the chain is unplugged, during a send that fails.
TEST_F(Unplugged, QuitWhileUnplugged) {
    folder.Write("anlage.txt", kSlowLayout);
    PanelProcess panel(folder, "spur.log", kSlowSends);
    ASSERT_TRUE(WaitFor([&] { return panel.PortOpened(); }, 20s));
    panel.Unplug();
    std::this_thread::sleep_for(500ms);
    panel.Signal(SIGTERM);
    EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
    EXPECT_TRUE(panel.Latches().empty());
}

}  // namespace
}  // namespace stellpult::testing
