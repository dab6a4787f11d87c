// The chain is as long as its boards: on the simulated chain, which keeps
// the longest chain shifted into it, a shorter layout after a longer one (in
// the same run, or after a restart that remembers the length) latches
// nothing in the far stages, however its images follow each other.
#include <gtest/gtest.h>

#include "panel.h"
#include "port_line_library.h"
#include "test_support.h"

namespace stellpult::testing {
namespace {

constexpr const char* kShortLayout = "bytes 4\nweiche 10 11 1 1 2 1 2 2 a\nagleis 3 0 1 1 2 2 b\n";

struct Restart {
    const char* name;
    bool restart;  // a new panel (the program started again) before the short layout
};

void PrintTo(const Restart& r, std::ostream* os) { *os << r.name; }

class ChainLength : public ::testing::TestWithParam<Restart> {};

TEST_P(ChainLength, AShorterLayoutLeavesNoFarStageLit) {
    ScratchDirectory directory;
    directory.Write("lang.txt", "bytes 32\nagleis 200 0 1 1 2 2 a\n");
    directory.Write("kurz.txt", kShortLayout);
    PortLineLibrary lines(LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0});
    std::vector<std::vector<bool>> latches;
    lines.SetLatchListener([&latches](const std::vector<bool>& outputs) { latches.push_back(outputs); });
    RecordingHost host;
    ChainLengthsInMemory remembered;  // the user's settings
    auto panel = std::make_unique<Panel>(lines, host, directory.path());
    panel->UseChainLengths(remembered);
    panel->ChoosePort(0);
    panel->ChooseLayoutFile("lang.txt");
    panel->CycleSection(0);
    if (GetParam().restart) {
        panel->Ende();
        panel = std::make_unique<Panel>(lines, host, directory.path());
        panel->UseChainLengths(remembered);
        panel->ChoosePort(0);
    }
    panel->ChooseLayoutFile("kurz.txt");
    latches.clear();
    for (int i = 0; i < 3; ++i) {
        panel->ThrowTurnout(0);  // coil bit 10 or 11: pushed along, it would land on stage 42 or 43
        panel->EndPulses();
        panel->CycleSection(0);
    }

    ASSERT_FALSE(latches.empty());
    for (const std::vector<bool>& outputs : latches) {
        ASSERT_EQ(outputs.size(), 256u);
        for (std::size_t stage = 32; stage < outputs.size(); ++stage) EXPECT_FALSE(outputs[stage]) << "output " << stage + 1;
    }
    EXPECT_EQ(panel->ChainLength(), 256);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainLength,
                         ::testing::Values(Restart{"in_one_run", false}, Restart{"after_a_restart", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace stellpult::testing
