#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

using Keys = PanelTest;

struct CommandCase {
    char32_t key;
    int throttle;      // whose frame the command needs
    int chosenOption;  // -1: only the focus moves
};

TEST_F(Keys, ThrottleCommandsWorkOnlyForAShownThrottle) {
    const CommandCase cases[] = {{U'v', 0, 0}, {U's', 0, 1}, {U'r', 0, 2},  {U'V', 1, 0},
                                 {U'S', 1, 1}, {U'R', 1, 2}, {U'<', 0, -1}, {U'>', 1, -1}};
    for (const CommandCase& c : cases) {
        for (bool shown : {true, false}) {
            Load(shown ? "freg 1 1 1\nfreg 9 5 1\n" : "");
            panel.ChooseDirection(c.throttle,
                                  c.chosenOption == 1 ? Direction::Forward : Direction::Stop);  // start elsewhere
            host.events.clear();
            panel.HandleKey(c.key);
            if (!shown) {
                EXPECT_TRUE(host.events.empty()) << static_cast<char>(c.key);
                continue;
            }
            EXPECT_EQ(host.events.back(), "FocusSlider " + std::to_string(c.throttle)) << static_cast<char>(c.key);
            if (c.chosenOption >= 0) {
                EXPECT_EQ(static_cast<int>(state().throttles[static_cast<std::size_t>(c.throttle)].chosen),
                          c.chosenOption)
                    << static_cast<char>(c.key);
            }
        }
    }
}

TEST_F(Keys, MinusIsAllOffAndPlusResetsTurnouts) {
    Load("bytes 1\nagleis 1 2 1 1 2 2 a\nweiche 3 4 1 1 2 2 2 3 w\n");
    panel.HandleKey(U'a');
    panel.HandleKey(U'-');
    EXPECT_EQ(state().Section(0).feed, SectionFeed::Off);
    EXPECT_EQ(Cells(1, 4), "0000");
    panel.HandleKey(U'+');
    EXPECT_EQ(Cells(1, 4), "0001");
    EXPECT_TRUE(state().Pulsing(0));
}

TEST_F(Keys, EveryElementWithTheKeySectionsFirstEachWithItsOwnSend) {
    Load(
        "bytes 1\nweiche 1 2 1 1 2 2 2 3 a\nagleis 5 0 1 1 2 2 a\nweiche 3 4 1 1 2 2 2 3 a\nweiche 7 8 1 1 2 2 2 3 "
        "b\n");
    panel.HandleKey(U'a');
    EXPECT_EQ(Latched(1, 8), (std::vector<std::string>{"00001000", "10001000", "10101000"}));
}

TEST_F(Keys, AreComparedExactlyWithCase) {
    const struct {
        const char* layout;
        char32_t pressed;
        bool operates;
    } cases[] = {
        {"weiche 1 2 1 1 2 2 2 3 w\n", U'W', false},
        {"weiche 1 2 1 1 2 2 2 3 w\n", U'w', true},
        {"weiche 1 2 1 1 2 2 2 3  \n", U' ', false},   // an empty key field is no key
        {"weiche 1 2 1 1 2 2 2 3\n", U' ', false},      // nor is a missing one
        {"weiche 1 2 1 1 2 2 2 3 'x\n", U'\'', true},  // the apostrophe key
        {"weiche 1 2 1 1 2 2 2 3 \xE4\n", U'\u00E4', true},
        {"weiche 1 2 1 1 2 2 2 3 \xC3\xA4\n", U'\u00E4', true},  // same key from a UTF-8 file
        {"agleis 1 2 1 1 2 2 s\nfreg 9 1 1\n", U's', false},     // "s" is a throttle command
        {"agleis 1 2 1 1 2 2 s\n", U's', false},                 // even with no throttle 0
    };
    for (const auto& c : cases) {
        Load(std::string("bytes 1\n") + c.layout);
        panel.HandleKey(c.pressed);
        EXPECT_EQ(Cells(1, 2) != "00", c.operates) << c.layout;
    }
}

}  // namespace
}  // namespace stellpult::testing
