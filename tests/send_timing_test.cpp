// A send through the real line library waits out its delay units: two per
// bit and twenty at the latch, 148 units for the 64 bits of an unloaded panel.
#include <gtest/gtest.h>

#include <chrono>

#include "panel.h"
#include "port_line_library.h"
#include "test_support.h"

namespace stellpult {
namespace {

TEST(SendTiming, ASendTakesAtLeastItsDelayUnits) {
    constexpr double kUnitMicroseconds = 300;
    constexpr int kUnitsPerSend = 64 * 2 + 2 * 10;
    PortLineLibrary lines{LineSettings{.delayUnitMicroseconds = kUnitMicroseconds}};
    std::vector<std::size_t> latched;
    lines.SetLatchListener([&latched](const std::vector<bool>& outputs) { latched.push_back(outputs.size()); });
    ASSERT_NE(lines.OpenPort("sim"), 0);  // the name taken as the device itself
    testing::RecordingHost host;
    testing::ScratchDirectory directory;
    Panel panel(lines, host, directory.path());

    const auto start = std::chrono::steady_clock::now();
    panel.SendOutputs();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(latched, std::vector<std::size_t>{64});
    // A lower bound only: a busy machine may take any time longer.
    EXPECT_GE(took.count(), kUnitsPerSend * kUnitMicroseconds);
}

}  // namespace
}  // namespace stellpult
