#include "withrottle_protocol.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "curve.h"

namespace stellpult::withrottle {
namespace {

constexpr int kMaxSpeed = 126;

// Digits only, at most `maxDigits` of them; anything else is no number.
std::optional<int> Number(QByteArrayView text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool ValidAddress(QByteArrayView address) {
    if (address == QByteArrayView("*")) return true;
    return address.size() >= 2 && (address.front() == 'S' || address.front() == 'L') &&
           Number(address.sliced(1), 5).has_value();
}

// A name from the app, for showing: no control characters, trimmed.
QString Printable(QByteArrayView text) {
    QString s = QString::fromUtf8(text);
    s.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return s.trimmed();
}

// A name inside a list may not contain the list's delimiters.
QString Listable(QString name) {
    for (const char* delimiter : {kEntries, kFields, kAddressEnd})
        name.replace(QLatin1String(delimiter), QStringLiteral(" "));
    name.removeIf([](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); });
    return name;
}

Command ThrottleLine(QByteArrayView line) {
    // M, the app's throttle, + - or A, the address, <;>, the rest.
    if (line.size() < 3) return Ignored{};
    const qsizetype end = line.indexOf(QByteArrayView(kAddressEnd));
    if (end < 3) return Ignored{};
    ThrottleTarget target;
    target.throttle = line[1];
    if (!QChar::isLetterOrNumber(static_cast<uchar>(target.throttle))) return Ignored{};
    const QByteArrayView address = line.sliced(3, end - 3);
    if (!ValidAddress(address)) return Ignored{};
    target.address = address.toByteArray();
    const QByteArrayView rest = line.sliced(end + 3);
    switch (line[2]) {
        case '+':
            return target.All() ? Command{Ignored{}} : Command{Acquire{target}};
        case '-':
            return Release{target};
        case 'A':
            break;
        default:
            return Ignored{};
    }
    if (rest.isEmpty()) return Ignored{};
    const QByteArrayView value = rest.sliced(1);
    switch (rest.front()) {
        case 'V': {
            const std::optional<int> speed = Number(value, 3);
            if (!speed || *speed > kMaxSpeed) return Ignored{};
            return ThrottleCommand{target, ThrottleVerb::Speed, *speed};
        }
        case 'R':
            if (value != QByteArrayView("0") && value != QByteArrayView("1")) return Ignored{};
            return ThrottleCommand{target, ThrottleVerb::Direction, value == QByteArrayView("1") ? 1 : 0};
        case 'X':
            return value.isEmpty() ? Command{ThrottleCommand{target, ThrottleVerb::EmergencyStop}} : Command{Ignored{}};
        case 'I':
            return value.isEmpty() ? Command{ThrottleCommand{target, ThrottleVerb::Idle}} : Command{Ignored{}};
        case 'q':
            if (value == QByteArrayView("V")) return ThrottleCommand{target, ThrottleVerb::QuerySpeed};
            if (value == QByteArrayView("R")) return ThrottleCommand{target, ThrottleVerb::QueryDirection};
            return Ignored{};
        default:
            return Ignored{};  // functions, momentary settings, speed-step mode, ...
    }
}

Command TurnoutLine(QByteArrayView line) {
    // PTA, then 2 (toggle), C (closed) or T (thrown), then the system name.
    if (line.size() < 5) return Ignored{};
    const QByteArray name = line.sliced(4).toByteArray();
    switch (line[3]) {
        case '2':
            return TurnoutCommand{TurnoutVerb::Toggle, name};
        case 'C':
            return TurnoutCommand{TurnoutVerb::Close, name};
        case 'T':
            return TurnoutCommand{TurnoutVerb::Throw, name};
        default:
            return Ignored{};
    }
}

Command RouteLine(QByteArrayView line) {
    if (line.size() < 5 || line[3] != '2') return Ignored{};
    return RouteCommand{line.sliced(4).toByteArray()};
}

Command NameLine(QByteArrayView line) {
    const QString name = Printable(line.sliced(1));
    return name.isEmpty() ? Command{Ignored{}} : Command{SetName{name}};
}

Command DeviceLine(QByteArrayView line) {
    const QString id = Printable(line.sliced(2));
    return id.isEmpty() ? Command{Ignored{}} : Command{SetDeviceId{id}};
}

Command HeartbeatLine_(QByteArrayView line) {
    if (line == QByteArrayView("*")) return Heartbeat{};
    if (line == QByteArrayView("*+")) return HeartbeatWatch{true};
    if (line == QByteArrayView("*-")) return HeartbeatWatch{false};
    return Ignored{};
}

// The commands by their prefix; the longest prefix that matches decides.
struct Handler {
    const char* prefix;
    Command (*read)(QByteArrayView line);
};
constexpr Handler kHandlers[] = {
    {"HU", DeviceLine},
    {"N", NameLine},
    {"*", HeartbeatLine_},
    {"Q", [](QByteArrayView line) { return line.size() == 1 ? Command{Quit{}} : Command{Ignored{}}; }},
    {"M", ThrottleLine},
    {"PTA", TurnoutLine},
    {"PRA", RouteLine},
    {"PPA",
     [](QByteArrayView line) { return line == QByteArrayView("PPA0") ? Command{PowerOff{}} : Command{Ignored{}}; }},
};

QByteArray Join(const QByteArray& head, const std::vector<QByteArray>& entries) {
    QByteArray line = head;
    for (const QByteArray& entry : entries) line += kEntries + entry;
    return line;
}

QByteArray Fields(std::initializer_list<QByteArray> fields) {
    QByteArray entry;
    bool first = true;
    for (const QByteArray& field : fields) {
        if (!first) entry += kFields;
        entry += field;
        first = false;
    }
    return entry;
}

QByteArray ListOf(const char* head, const std::vector<ListEntry>& list) {
    std::vector<QByteArray> entries;
    for (const ListEntry& e : list)
        entries.push_back(
            Fields({Listable(e.systemName).toUtf8(), Listable(e.userName).toUtf8(), QByteArray::number(e.state)}));
    return Join(head, entries);
}

QByteArray ThrottleHead(char throttle, const QByteArray& address) {
    return QByteArray("M") + throttle + 'A' + address + kAddressEnd;
}

}  // namespace

int StepOfSpeed(int speed) {
    if (speed <= 0) return 0;
    if (speed >= kMaxSpeed) return kSpeedSteps;
    return (speed * kSpeedSteps + kMaxSpeed - 1) / kMaxSpeed;
}

int SpeedOfStep(int step) { return std::clamp(step, 0, kSpeedSteps) * kMaxSpeed / kSpeedSteps; }

std::optional<int> ThrottleOfAddress(QByteArrayView address) {
    if (address.size() < 2 || (address.front() != 'S' && address.front() != 'L')) return std::nullopt;
    const std::optional<int> number = Number(address.sliced(1), 5);
    for (int t = 0; t < 2; ++t)
        if (number == kThrottleAddresses[t]) return t;
    return std::nullopt;
}

QByteArray AddressOf(int throttle) { return "S" + QByteArray::number(kThrottleAddresses[throttle]); }

Command ParseLine(QByteArrayView line) {
    const Handler* best = nullptr;
    for (const Handler& h : kHandlers) {
        const QByteArrayView prefix(h.prefix);
        if (line.startsWith(prefix) && (!best || prefix.size() > QByteArrayView(best->prefix).size())) best = &h;
    }
    return best ? best->read(line) : Command{Ignored{}};
}

QByteArray VersionLine() { return "VN2.0"; }

QByteArray RosterLine(const std::vector<RosterEntry>& roster) {
    std::vector<QByteArray> entries;
    for (const RosterEntry& e : roster)
        entries.push_back(Fields({Listable(e.name).toUtf8(), QByteArray::number(e.address), "S"}));
    return Join("RL" + QByteArray::number(static_cast<int>(roster.size())), entries);
}

QByteArray PowerLine(PowerCode power) { return "PPA" + QByteArray::number(static_cast<int>(power)); }

QByteArray TurnoutTitlesLine() {
    return Join("PTT", {Fields({"Weichen", "Weiche"}), Fields({"Strang 1", "2"}), Fields({"Strang 2", "4"}),
                        Fields({"Unbekannt", "1"}), Fields({"Unstimmig", "8"})});
}

QByteArray TurnoutListLine(const std::vector<ListEntry>& turnouts) { return ListOf("PTL", turnouts); }

QByteArray RouteTitlesLine() {
    return Join("PRT", {Fields({"Fahrstra\u00DFen", "Fahrstra\u00DFe"}), Fields({"Aktiv", "2"}),
                        Fields({"Inaktiv", "4"}), Fields({"Unbekannt", "0"}), Fields({"Unstimmig", "8"})});
}

QByteArray RouteListLine(const std::vector<ListEntry>& routes) { return ListOf("PRL", routes); }

QByteArray HeartbeatLine(int seconds) { return "*" + QByteArray::number(seconds); }

QByteArray TurnoutStateLine(int state, const QString& systemName) {
    return "PTA" + QByteArray::number(state) + systemName.toUtf8();
}

QByteArray RouteStateLine(int state, const QString& systemName) {
    return "PRA" + QByteArray::number(state) + systemName.toUtf8();
}

QByteArray AcquiredLine(char throttle, const QByteArray& address) {
    return QByteArray("M") + throttle + '+' + address + kAddressEnd;
}

QByteArray ReleasedLine(char throttle, const QByteArray& address) {
    return QByteArray("M") + throttle + '-' + address + kAddressEnd;
}

QByteArray SpeedLine(char throttle, const QByteArray& address, int speed) {
    return ThrottleHead(throttle, address) + 'V' + QByteArray::number(speed);
}

QByteArray DirectionLine(char throttle, const QByteArray& address, bool forward) {
    return ThrottleHead(throttle, address) + 'R' + (forward ? '1' : '0');
}

QByteArray AlertLine(const QString& text) { return "HM" + Listable(text).toUtf8(); }

}  // namespace stellpult::withrottle
