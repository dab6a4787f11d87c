// The throttle apps' plain-text protocol (WiThrottle), as far as this panel
// serves it: one command per line from the app, read into a command; the
// lines the panel sends, formatted. Pure functions, no sockets.
//
// Served: N, HU, *, *+, *-, Q, M<id>+, M<id>-, M<id>A with V, R, X, I, qV,
// qR; PTA 2/C/T; PRA 2; PPA 0. Everything else (functions F, consists C,
// steal S, speed-step mode s, momentary m, PPA1, web port queries, ...) is
// read as Ignored, as the protocol asks of a server that does not know a command.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "withrottle_actions.h"

namespace stellpult::withrottle {

// Between the entries of a list, and between the fields of one entry.
inline constexpr const char* kEntries = "]\\[";
inline constexpr const char* kFields = "}|{";
// Between a throttle's address and what follows it.
inline constexpr const char* kAddressEnd = "<;>";

// The two throttles as the apps see them: short DCC addresses whose last
// digit is the throttle's number ("Fahrregler 0" is 10, "Fahrregler 1" is 11).
inline constexpr int kThrottleAddresses[2] = {10, 11};

// The app's speed 0..126 and the panel's 28 steps. A speed above 0 is at
// least step 1; the app is told back the largest speed that gives the step,
// so that what it shows reads back as the same step. The step then goes
// through the user's curve exactly as the slider's does.
int StepOfSpeed(int speed);
int SpeedOfStep(int step);

// A throttle's address as the app writes it ("S10", "L10"): the panel's
// throttle 0 or 1, or nothing.
std::optional<int> ThrottleOfAddress(QByteArrayView address);
QByteArray AddressOf(int throttle);  // "S10"

struct SetName {
    QString name;
};
struct SetDeviceId {
    QString id;
};
struct Heartbeat {};  // "*": the app is still there
struct HeartbeatWatch {
    bool on;  // "*+" asks the panel to watch for silence, "*-" to stop watching
};
struct Quit {};

// The part of every throttle command before "<;>": M, the app's throttle
// (one character: T, S, 0..9, ...), and the address or "*" for all it holds.
struct ThrottleTarget {
    char throttle = 'T';
    QByteArray address;  // "S10", "L11", "*"
    bool All() const { return address == "*"; }
};
struct Acquire {
    ThrottleTarget target;
};
struct Release {
    ThrottleTarget target;
};
enum class ThrottleVerb { Speed, Direction, EmergencyStop, Idle, QuerySpeed, QueryDirection };
struct ThrottleCommand {
    ThrottleTarget target;
    ThrottleVerb verb;
    int value = 0;  // the speed 0..126, or the direction (1 forward, 0 reverse)
};
struct TurnoutCommand {
    TurnoutVerb verb;
    QByteArray systemName;
};
struct RouteCommand {
    QByteArray systemName;
};
struct PowerOff {};
// Unknown, or known but with a value this panel does not accept: nothing happens.
struct Ignored {};

using Command = std::variant<SetName, SetDeviceId, Heartbeat, HeartbeatWatch, Quit, Acquire, Release, ThrottleCommand,
                             TurnoutCommand, RouteCommand, PowerOff, Ignored>;

// One line without its line end.
Command ParseLine(QByteArrayView line);

// States as the protocol numbers them.
enum class TurnoutStateCode { Unknown = 1, Closed = 2, Thrown = 4, Inconsistent = 8 };
enum class RouteStateCode { Unknown = 0, Active = 2, Inactive = 4, Inconsistent = 8 };
enum class PowerCode { Off = 0, On = 1, Unknown = 2 };

struct ListEntry {
    QString systemName;
    QString userName;
    int state = 0;
};
struct RosterEntry {
    QString name;
    int address = 0;
};

// Each without its line end.
QByteArray VersionLine();                                       // VN2.0
QByteArray RosterLine(const std::vector<RosterEntry>& roster);  // RL2]\[Fahrregler 0}|{10}|{S]\[...
QByteArray PowerLine(PowerCode power);                          // PPA0
QByteArray TurnoutTitlesLine();                                 // PTT...
QByteArray TurnoutListLine(const std::vector<ListEntry>& turnouts);
QByteArray RouteTitlesLine();  // PRT...
QByteArray RouteListLine(const std::vector<ListEntry>& routes);
QByteArray HeartbeatLine(int seconds);                                             // *5
QByteArray TurnoutStateLine(int state, const QString& systemName);                 // PTA2W1
QByteArray RouteStateLine(int state, const QString& systemName);                   // PRA2A1-0
QByteArray AcquiredLine(char throttle, const QByteArray& address);                 // MT+S10<;>
QByteArray ReleasedLine(char throttle, const QByteArray& address);                 // MT-S10<;>
QByteArray SpeedLine(char throttle, const QByteArray& address, int speed);         // MTAS10<;>V40
QByteArray DirectionLine(char throttle, const QByteArray& address, bool forward);  // MTAS10<;>R1
QByteArray AlertLine(const QString& text);                                         // HM...

}  // namespace stellpult::withrottle
