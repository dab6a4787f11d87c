// Single-character keyboard commands.
#include "panel.h"

namespace stellpult {
namespace {

struct ThrottleKey {
    char32_t key;
    int throttle;
    int option;  // -1: only move the focus
};

constexpr ThrottleKey kThrottleKeys[] = {
    {U'v', 0, 0}, {U's', 0, 1}, {U'r', 0, 2}, {U'V', 1, 3}, {U'S', 1, 4}, {U'R', 1, 5}, {U'<', 0, -1}, {U'>', 1, -1},
};

}  // namespace

void Panel::HandleKey(char32_t c) {
    for (const ThrottleKey& command : kThrottleKeys) {
        if (command.key != c) continue;
        if (state_.throttles[static_cast<std::size_t>(command.throttle)].shown) {
            if (command.option >= 0) ChooseOption(command.option);
            host_.FocusSlider(command.throttle);
        }
        return;
    }
    if (c == U'-') return AllOff();
    if (c == U'+') return ResetTurnouts();
    // Every element with this key, sections first, each with its own send.
    for (int i = 0; i < state_.layout.SectionCount; ++i) {
        if (state_.layout.Sections[static_cast<std::size_t>(i)].Key == c) CycleSection(i);
    }
    for (int i = 0; i < state_.layout.TurnoutCount; ++i) {
        if (state_.layout.Turnouts[static_cast<std::size_t>(i)].Key == c) ToggleTurnout(i);
    }
}

}  // namespace stellpult
