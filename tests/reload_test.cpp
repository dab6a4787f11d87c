// A reload of the file the panel shows (a save in the plan editor, or the
// file chosen again): what each element keeps, what latches, and what the
// user is told.
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

// Turnout 1 on bits 1 (leg 2) and 2, turnout 2 on 3 and 4, a section on 5
// and 6, throttle 0 from bit 9.
constexpr const char* kTurnout1 = "weiche 1 2 1 1 2 1 2 2 w\n";
constexpr const char* kTurnout2 = "weiche 3 4 5 1 6 1 6 2 x\n";
constexpr const char* kSection = "agleis 5 6 1 3 2 3 a\n";
constexpr const char* kThrottle = "freg 9 3 1\n";

struct ReloadCase {
    const char* name;
    std::string edited;                // the file as saved
    std::vector<std::string> latched;  // bits 1 to 16 of each image the reload latched
    std::string legs;                  // each turnout's leg on the plan, "1" or "2"
    int step;                          // throttle 0's slider
    std::string told;                  // a piece of the message; empty: no message
};

void PrintTo(const ReloadCase& c, std::ostream* out) { *out << c.name; }

class Reload : public PanelTest, public ::testing::WithParamInterface<ReloadCase> {};

// Before the save: turnout 1 latched on leg 2 (its pulse over), turnout 2 on
// leg 1, the section on throttle 0, the train at full speed.
TEST_P(Reload, KeepsWhatLatchedAndTellsWhatCannotStay) {
    const ReloadCase& c = GetParam();
    Load(std::string("bytes 2\n") + kTurnout1 + kTurnout2 + kSection + kThrottle);
    panel.ThrowTurnout(0);
    for (int tick = 0; tick < kPulseTicks; ++tick) panel.PulseTick();
    panel.CycleSection(0);
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 28);
    ASSERT_EQ(Latched(1, 16).back(), "0000100001111111");
    lines.Clear();

    directory.Write("anlage.txt", c.edited);
    panel.ChooseLayoutFile("anlage.txt");

    EXPECT_EQ(Latched(1, 16), c.latched);
    std::string legs;
    for (std::size_t i = 0; i < state().layout.turnouts().size(); ++i) {
        legs += state().Turnout(static_cast<int>(i)).leg == TurnoutLeg::Leg2 ? '2' : '1';
    }
    EXPECT_EQ(legs, c.legs);
    EXPECT_EQ(state().Throttle(0).step, c.step);
    if (c.told.empty()) {
        EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    } else {
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, kReloadTitle);
        EXPECT_NE(host.messages[0].text.find(c.told), std::string::npos) << host.messages[0].text;
    }
}

const std::string kBefore = std::string("bytes 2\n") + kTurnout1 + kTurnout2 + kSection + kThrottle;

INSTANTIATE_TEST_SUITE_P(
    Cases, Reload,
    ::testing::Values(
        ReloadCase{"Unchanged", kBefore, {"0000100001111111"}, "21", 28, ""},
        ReloadCase{"NamesKeysAndPlacesChanged",
                   "bytes 2\nweiche 1 2 7 1 8 1 8 2 q ' Einfahrt\nweiche 3 4 5 1 6 1 6 2 y\nagleis 5 6 1 4 2 4 b\n"
                   "freg 9 4 1 ' Hauptbahn\n",
                   {"0000100001111111"},
                   "21",
                   28,
                   ""},
        // Elements follow their bits, not their line's place.
        ReloadCase{"LinesReordered",
                   std::string("bytes 2\n") + kThrottle + kSection + kTurnout2 + kTurnout1,
                   {"0000100001111111"},
                   "12",
                   28,
                   ""},
        // The leg it showed, on its new coil: the user is told a coil fires.
        ReloadCase{"TurnoutOnOtherBits",
                   std::string("bytes 2\nweiche 7 8 1 1 2 1 2 2 w\n") + kTurnout2 + kSection + kThrottle,
                   {"0000101001111111"},
                   "21",
                   28,
                   "Weiche 1: andere Spulen-Bits \u2013 auf Zweig 2 gestellt"},
        ReloadCase{"TurnoutDeleted",
                   std::string("bytes 2\n") + kTurnout2 + kSection + kThrottle,
                   {"0000100001111111"},
                   "1",
                   28,
                   "Weiche 1 ist nicht mehr in der Datei"},
        ReloadCase{"TurnoutAdded",
                   kBefore + "weiche 7 8 9 1 10 1 10 2 z\n",
                   {"0000100101111111"},  // bit 8: its leg-1 coil
                   "211",
                   28,
                   "Weiche 3: neu \u2013 auf Zweig 1 gestellt"},
        // Nothing stays switched on for an element that is gone.
        ReloadCase{"FedSectionDeleted",
                   std::string("bytes 2\n") + kTurnout1 + kTurnout2 + kThrottle,
                   {"0000000001111111"},
                   "21",
                   28,
                   "Abschnitt 1: nicht mehr in der Datei \u2013 abgeschaltet"},
        // A throttle on other bits never gets a speed by itself.
        ReloadCase{"ThrottleOnOtherBits",
                   std::string("bytes 2\n") + kTurnout1 + kTurnout2 + kSection + "freg 8 3 1\n",
                   {"0000100000000000"},
                   "21",
                   0,
                   "Fahrregler 0: anderes Grundbit \u2013 steht auf Halt"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace stellpult::testing
