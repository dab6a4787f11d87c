// Single-character keyboard commands.
#include <optional>

#include "panel.h"

namespace stellpult {
namespace {

struct ThrottleKey {
    char32_t key;
    int throttle;
    std::optional<Direction> direction;  // none: only move the focus
};

constexpr ThrottleKey kThrottleKeys[] = {
    {U'v', 0, Direction::Forward}, {U's', 0, Direction::Stop}, {U'r', 0, Direction::Reverse},
    {U'V', 1, Direction::Forward}, {U'S', 1, Direction::Stop}, {U'R', 1, Direction::Reverse},
    {U'<', 0, std::nullopt},       {U'>', 1, std::nullopt},
};

}  // namespace

void Panel::HandleKey(char32_t c) {
    for (const ThrottleKey& command : kThrottleKeys) {
        if (command.key != c) continue;
        if (Throttle(command.throttle).shown) {
            if (command.direction) ChooseDirection(command.throttle, *command.direction);
            host_.FocusSlider(command.throttle);
        }
        return;
    }
    if (c == U'-') return AllOff();
    if (c == U'+') return ResetTurnouts();
    // Every element with this key, sections first, each with its own send.
    if (c == kNoKey) return;
    int i = 0;
    for (const SectionRecord& r : state_.layout.sections()) {
        if (r.key == c) CycleSection(i);
        ++i;
    }
    i = 0;
    for (const TurnoutRecord& r : state_.layout.turnouts()) {
        if (r.key == c) ThrowTurnout(i);
        ++i;
    }
    i = 0;
    for (const RouteRecord& r : state_.layout.routes()) {
        if (r.key == c) SetRoute(i);
        ++i;
    }
}

}  // namespace stellpult
