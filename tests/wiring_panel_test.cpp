// The wiring test on the panel: which images the panel latches while a test
// runs, when it ends, and when a stop or a close comes in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

// Bit 1 leg 1 and bit 2 leg 2 of turnout 1, bits 3 and 4 section 1's feeds.
constexpr const char* kLayout = "bytes 1\nweiche 2 1 5 5 9 5 9 7 a\nagleis 3 4 2 2 8 2 b\n";

struct PanelCase {
    const char* name;
    const char* script;
    std::vector<std::string> latched;
};

void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class WiringOnPanel : public PanelTest, public ::testing::WithParamInterface<PanelCase> {
protected:
    // One action per character: B begins the test, 1 to 8 latch that bit
    // alone, 0 the test's all-clear, e ends the test; t throws turnout 1,
    // c cycles section 1's feed, p is a pulse tick, a "Alles aus", w closes
    // the window, E is "Ende".
    void Run(const std::string& script) {
        for (char action : script) {
            if (action >= '0' && action <= '8') {
                OutputImage image;
                if (action != '0') image.Set(action - '0');
                panel.LatchTestImage(image);
                continue;
            }
            switch (action) {
                case 'B':
                    panel.BeginWiringTest();
                    break;
                case 'e':
                    panel.EndWiringTest();
                    break;
                case 't':
                    panel.ThrowTurnout(0);
                    break;
                case 'c':
                    panel.CycleSection(0);
                    break;
                case 'p':
                    panel.PulseTick();
                    break;
                case 'a':
                    panel.AllOff();
                    break;
                case 'w':
                    panel.WindowClosing();
                    break;
                case 'E':
                    panel.Ende();
                    break;
                default:
                    ADD_FAILURE() << "unknown action " << action;
            }
        }
    }
};

TEST_P(WiringOnPanel, LatchesTheTestsImagesThenThePanels) {
    const PanelCase& c = GetParam();
    Load(kLayout);
    Run(c.script);
    EXPECT_EQ(Latched(1, 8), c.latched) << c.name << ", script \"" << c.script << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WiringOnPanel,
    ::testing::Values(
        PanelCase{"a fed section is off during the test and fed again after it",
                  "cB5e",
                  {"00100000", "00000000", "00001000", "00100000"}},
        PanelCase{"one bit at a time", "B3478e", {"00000000", "00100000", "00010000", "00000010", "00000001", "00000000"}},
        PanelCase{"no test image outside a test", "5B5e5", {"00000000", "00001000", "00000000"}},
        // A coil must not come back after the test with a pulse it already had.
        PanelCase{"a running pulse ends when the test begins", "tBeppppp", {"01000000", "00000000", "00000000"}},
        PanelCase{"a throw during the test waits for its end",
                  "B5teppppp",
                  {"00000000", "00001000", "00001000", "01000000", "00000000"}},
        PanelCase{"a pulse that ends during the test latches the test's image",
                  "B5tpppppe",
                  {"00000000", "00001000", "00001000", "00001000", "00000000"}},
        PanelCase{"\"Alles aus\" clears the test's bit, and the panel's",
                  "cB5ae",
                  {"00100000", "00000000", "00001000", "00000000", "00000000"}},
        PanelCase{"closing the window ends the test: the panel's own image is latched",
                  "cB5w",
                  {"00100000", "00000000", "00001000", "00100000"}},
        PanelCase{"\"Ende\" during the test clears everything", "cB5E", {"00100000", "00000000", "00001000", "00000000"}},
        PanelCase{"no test after the window closed", "wB5", {}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

}  // namespace
}  // namespace stellpult::testing
