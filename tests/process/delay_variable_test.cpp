// STELLPULT_DELAY_US outside the range the program takes, or no number, is
// refused with a message on standard error, and the unit stored in the port
// dialog (else the default) is used: never some other unit without a word.
#include <signal.h>

#include <fstream>
#include <optional>

#include "panel_process.h"

namespace stellpult::testing {
namespace {

TEST(DelayVariable, OnlyAUnitInTheRangeIsTakenAndARefusalIsSaid) {
    if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
    const struct {
        std::string text;
        std::optional<int> stored;  // "Takt" as chosen in the port dialog
        const char* used;           // what the refusal says is used instead; none when taken
    } cases[] = {
        {"abc", std::nullopt, "1000"},
        {"-5", std::nullopt, "1000"},
        {"100000000", 250, "250"},
        {"4000.5", std::nullopt, "1000"},
        {"", 250, nullptr},
        {"0", std::nullopt, nullptr},
        {kLongestDelayUnit, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("STELLPULT_DELAY_US=" + c.text);
        ScratchDirectory folder;
        folder.Write("anlage.txt", kSmallLayout);
        folder.Write("paramet.txt", kSettings);
        if (c.stored) {
            std::filesystem::create_directories(folder.path() / "einstellungen" / "stellpult");
            std::ofstream(folder.path() / "einstellungen" / "stellpult" / "stellpult.conf")
                << "[ports]\ndelayUs=" << *c.stored << "\n";
        }
        PanelProcess panel(folder, "spur.log",
                           {{"STELLPULT_DELAY_US", c.text.empty() ? std::nullopt : std::optional(c.text)}});
        // It runs on either way: the load latches.
        ASSERT_TRUE(WaitFor([&] { return !panel.Latches().empty(); }, 20s)) << panel.ErrorOutput();
        const std::string refusal = "STELLPULT_DELAY_US=" + c.text + " wird nicht verwendet";
        if (c.used) {
            EXPECT_NE(panel.ErrorOutput().find(refusal), std::string::npos) << panel.ErrorOutput();
            EXPECT_NE(panel.ErrorOutput().find(std::string("Es gilt der Takt ") + c.used + " \u00B5s."),
                      std::string::npos)
                << panel.ErrorOutput();
        } else {
            EXPECT_EQ(panel.ErrorOutput().find("wird nicht verwendet"), std::string::npos) << panel.ErrorOutput();
        }
        panel.Signal(SIGTERM);
        EXPECT_EQ(Described(panel.WaitForEnd(20s)), "exit code 0");
    }
}

}  // namespace
}  // namespace stellpult::testing
