// A scripted run of the wiring test over a layout file: Right from the first
// bit to the last, with the 100 ms timer ticking 6 times at every step.
// Prints every image latched (bit 1 first, a blank after every eight), what
// the step's bit drives, and the time one send takes at the delay unit.
//
//   build/bench/wiring_walk examples/norvalde.txt [DELAY_US]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file_io.h"
#include "layout_check.h"
#include "output_map.h"
#include "send_time.h"
#include "turnout_state.h"
#include "wiring_steps.h"

namespace {

std::string Readout(const stellpult::OutputImage& image, int bitCount) {
    std::string text;
    for (int k = 1; k <= bitCount; ++k) {
        text.push_back(image.IsSet(k) ? '1' : '0');
        if (k % 8 == 0 && k < bitCount) text.push_back(' ');
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace stellpult;
    if (argc < 2) {
        std::fprintf(stderr, "usage: wiring_walk LAYOUT [DELAY_US]\n");
        return 2;
    }
    std::string reason;
    const auto bytes = ReadWholeFile(argv[1], &reason);
    if (!bytes) {
        std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
        return 2;
    }
    const double unit = argc > 2 ? std::atof(argv[2]) : 1000.0;
    WiringTest test(WiringSteps(ListBitRoles(CheckLayout(*bytes).layout)));
    const int bitCount = test.BitCount();

    int steps = 0, pulsed = 0, latches = 0;
    const auto print = [&](const OutputImage& image, const char* when, const std::string& role) {
        ++latches;
        std::printf("%-6s %s  %s\n", when, Readout(image, bitCount).c_str(), role.c_str());
    };
    for (auto image = test.First(); image; image = test.Next()) {
        const WiringStep& step = *test.Current();
        ++steps;
        pulsed += step.pulsed ? 1 : 0;
        print(*image, step.pulsed ? "pulse" : "hold", "Bit " + std::to_string(step.bit) + ": " + step.role);
        for (int tick = 1; tick <= kPulseTicks + 1; ++tick) {
            if (auto cleared = test.Tick()) print(*cleared, "clear", "after " + std::to_string(tick) + " ticks");
        }
    }
    print(test.Leave(), "leave", "all clear");
    std::printf("\n%d bits, %d steps (%d free bits skipped), %d pulsed, %d held; %d images latched\n", bitCount, steps,
                bitCount - steps, pulsed, steps - pulsed, latches);
    std::printf("one send: %ld delay units = %.1f ms at %.0f us per unit\n", SendUnits(bitCount),
                SendMilliseconds(bitCount, unit), unit);
    return 0;
}
