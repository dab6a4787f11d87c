// The messages between a phone's page and the panel: what a phone may ask,
// checked against the layout now loaded, and why a message is refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <variant>

#include "throttle_state.h"

namespace stellpult {

struct ChooseDirection {
    int throttle;
    Direction direction;
};
struct SetStep {
    int throttle;
    int step;
};
struct CycleSection {
    int section;
};
struct ThrowTurnout {
    int turnout;
};
struct AllOff {};
struct ResetTurnouts {};

using RemoteAction = std::variant<ChooseDirection, SetStep, CycleSection, ThrowTurnout, AllOff, ResetTurnouts>;

enum class RefusalReason {
    Malformed,
    TooLarge,
    UnknownAction,
    UnknownElement,
    StepOutOfRange,
    Flood,
    Busy,
    TooManyConnections,
    WrongCode,
};

struct Refusal {
    RefusalReason reason;
    bool operator==(const Refusal&) const = default;
};

// The part of the panel's state that decides whether a message names
// something that exists.
struct PanelExtent {
    int sections = 0;
    int turnouts = 0;
    std::array<bool, 2> throttleShown{};
};

using ParsedMessage = std::variant<RemoteAction, Refusal>;

ParsedMessage ParseRemoteMessage(const QByteArray& message, const PanelExtent& extent);

// {"type":"refused","reason":"...","text":"..."}, the text in German for the page.
QByteArray RefusalMessage(RefusalReason reason);
const char* ReasonName(RefusalReason reason);
QString ReasonText(RefusalReason reason);

}  // namespace stellpult
