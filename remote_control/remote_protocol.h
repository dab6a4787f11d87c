// The messages between a phone's page and the panel: what a phone may ask,
// checked against the layout now loaded, and why a message is refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "section_state.h"
#include "throttle_state.h"
#include "turnout_state.h"

namespace stellpult {

// Told to each page in the hello; raised when a message changes meaning.
inline constexpr int kRemoteProtocolVersion = 3;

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
// "Set to": the same outcome however often it arrives, and from however many phones.
struct SetSectionFeed {
    int section;
    SectionFeed feed;
};
struct SetTurnoutLeg {
    int turnout;
    TurnoutLeg leg;
};

// A layout file of the working folder, as a click in the window's list.
struct ChooseLayoutFile {
    std::string name;  // a bare name, "*.txt"
};
// "Speichern": the port, the layout file in use and the curve to paramet.txt.
struct SaveSettings {};
// A route (fahrstrasse) by its index among the route lines.
struct SetRoute {
    int route;
};

using RemoteAction = std::variant<ChooseDirection, SetStep, CycleSection, ThrowTurnout, AllOff, ResetTurnouts,
                                  SetSectionFeed, SetTurnoutLeg, ChooseLayoutFile, SaveSettings, SetRoute>;

// What the page had when it sent an action: the state's number and the
// time, on the panel's clock, as far as the page knows it. Both are absent
// in messages of pages from before they were added.
struct ActionStamp {
    std::optional<qint64> seen;
    std::optional<qint64> at;
};

struct StampedAction {
    RemoteAction action;
    ActionStamp stamp;
};

// The page is still there; nothing for the panel to do.
struct Heartbeat {
    bool operator==(const Heartbeat&) const = default;
};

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
    Stale,
    WrongOrigin,
    WrongPath,
    DirectionFirst,  // a step while the throttle is on "s"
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
    std::vector<bool> routes{};  // per route line: it has a button (the file makes it usable)
};

using ParsedMessage = std::variant<StampedAction, Refusal, Heartbeat>;

ParsedMessage ParseRemoteMessage(const QByteArray& message, const PanelExtent& extent);

// {"type":"refused","reason":"...","text":"..."}, the text in German for the page.
QByteArray RefusalMessage(RefusalReason reason);
const char* ReasonName(RefusalReason reason);
QString ReasonText(RefusalReason reason);
// The first message on every connection: {"type":"hello","version":N,"heartbeatMs":...}.
QByteArray HelloMessage(qint64 panelTimeMs);
// {"type":"heartbeat","time":T}: the panel's clock, for the page's action stamps.
QByteArray HeartbeatMessage(qint64 panelTimeMs);
// {"type":"ack","action":"...","revision":N}: a valid action ran and changed
// nothing, so no state follows it.
QByteArray AckMessage(const char* action, qint64 revision);
// The action's name on the wire.
const char* ActionName(const RemoteAction& action);

}  // namespace stellpult
