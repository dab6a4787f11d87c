// A layout switch from a long chain to a short one on the simulated chain,
// which keeps the longest chain shifted into it: the worker latches a clear
// of the old length first, so no far stage keeps an output of the old layout.
#include <gtest/gtest.h>

#include "port_line_library.h"
#include "worker_sink.h"

namespace stellpult {
namespace {

OutputFrame Frame(int bitCount, std::initializer_list<int> set) {
    OutputFrame frame;
    frame.bitCount = bitCount;
    for (int bit : set) frame.image.Set(bit);
    return frame;
}

TEST(ChainLength, AShorterLayoutLeavesNoFarStageLit) {
    PortLineLibrary lines(LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0});
    std::vector<bool> outputs;  // written on the worker thread, read once it is idle
    lines.SetLatchListener([&outputs](const std::vector<bool>& latched) { outputs = latched; });
    ASSERT_EQ(lines.OpenPort("COM1:"), 1);
    WorkerSink sink(lines, [](const LatchReport&) {});

    sink.Send(Frame(64, {3, 20, 41, 64}));  // the old layout, running
    sink.WaitIdle();
    sink.Send(Frame(8, {1}));  // the new one's first image, with none of the old bits
    sink.WaitIdle();

    ASSERT_EQ(outputs.size(), 64u);
    EXPECT_TRUE(outputs[0]);
    for (std::size_t stage = 1; stage < outputs.size(); ++stage) EXPECT_FALSE(outputs[stage]) << "output " << stage + 1;
}

}  // namespace
}  // namespace stellpult
