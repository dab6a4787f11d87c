#include "remote_protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <iterator>
#include <optional>

#include "curve.h"
#include "remote_limits.h"
#include "qt_text.h"

namespace stellpult {
namespace {

// A JSON number that is a whole number in int range, else nothing.
std::optional<int> WholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 1e9) return std::nullopt;
    return static_cast<int>(d);
}

ParsedMessage ThrottleAction(const QJsonObject& message, const PanelExtent& extent, bool direction) {
    const std::optional<int> throttle = WholeNumber(message.value(QLatin1String("throttle")));
    if (!throttle) return Refusal{RefusalReason::Malformed};
    if (*throttle < 0 || *throttle > 1 || !extent.throttleShown[static_cast<std::size_t>(*throttle)])
        return Refusal{RefusalReason::UnknownElement};
    if (direction) {
        const QString name = message.value(QLatin1String("direction")).toString();
        if (name == QLatin1String("forward")) return StampedAction{ChooseDirection{*throttle, Direction::Forward}, {}};
        if (name == QLatin1String("stop")) return StampedAction{ChooseDirection{*throttle, Direction::Stop}, {}};
        if (name == QLatin1String("reverse")) return StampedAction{ChooseDirection{*throttle, Direction::Reverse}, {}};
        return Refusal{RefusalReason::Malformed};
    }
    const std::optional<int> step = WholeNumber(message.value(QLatin1String("step")));
    if (!step) return Refusal{RefusalReason::Malformed};
    if (*step < 0 || *step > kSpeedSteps) return Refusal{RefusalReason::StepOutOfRange};
    return StampedAction{SetStep{*throttle, *step}, {}};
}

std::optional<int> Element(const QJsonObject& message) { return WholeNumber(message.value(QLatin1String("index"))); }

// A stamp member: absent is fine (older pages), anything but a whole number
// is not. A time reckoned back from the panel's clock may be below 0.
bool ReadStamp(const QJsonObject& message, const char* name, bool negative, std::optional<qint64>& into) {
    const QJsonValue value = message.value(QLatin1String(name));
    if (value.isUndefined()) return true;
    if (!value.isDouble()) return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < (negative ? -9e15 : 0) || d > 9e15) return false;
    into = static_cast<qint64>(d);
    return true;
}

// "section" and "turnout": a toggle as in the window, or with "feed" or
// "leg" the state to set.
ParsedMessage ElementAction(const QJsonObject& message, const PanelExtent& extent, bool section) {
    const std::optional<int> index = Element(message);
    if (!index) return Refusal{RefusalReason::Malformed};
    if (*index < 0 || *index >= (section ? extent.sections : extent.turnouts))
        return Refusal{RefusalReason::UnknownElement};
    const QJsonValue target = message.value(QLatin1String(section ? "feed" : "leg"));
    if (target.isUndefined() && (!section || message.value(QLatin1String("throttle")).isUndefined())) {
        if (section) return StampedAction{CycleSection{*index}, {}};
        return StampedAction{ThrowTurnout{*index}, {}};
    }
    // A section's feed named by its throttle, 0, 1 or null for off, as the
    // window numbers them; "feed" (0 off, 1 and 2 the throttles) as before.
    const QJsonValue throttle = message.value(QLatin1String("throttle"));
    if (section && !throttle.isUndefined()) {
        if (!target.isUndefined()) return Refusal{RefusalReason::Malformed};
        if (throttle.isNull()) return StampedAction{SetSectionFeed{*index, SectionFeed::Off}, {}};
        const std::optional<int> t = WholeNumber(throttle);
        if (!t || *t < 0 || *t > 1) return Refusal{RefusalReason::Malformed};
        return StampedAction{SetSectionFeed{*index, *t == 0 ? SectionFeed::Throttle0 : SectionFeed::Throttle1}, {}};
    }
    const std::optional<int> value = WholeNumber(target);
    if (section) {
        if (!value || *value < 0 || *value > 2) return Refusal{RefusalReason::Malformed};
        return StampedAction{SetSectionFeed{*index, static_cast<SectionFeed>(*value)}, {}};
    }
    if (!value || *value < 1 || *value > 2) return Refusal{RefusalReason::Malformed};
    return StampedAction{SetTurnoutLeg{*index, static_cast<TurnoutLeg>(*value)}, {}};
}

// A bare file name only: the phone chooses among the working folder's files.
ParsedMessage FileAction(const QJsonObject& message) {
    const QJsonValue value = message.value(QLatin1String("name"));
    if (!value.isString()) return Refusal{RefusalReason::Malformed};
    const QString name = value.toString();
    if (name.isEmpty() || name.size() > 255 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')) || name.contains(QChar(0))) {
        return Refusal{RefusalReason::Malformed};
    }
    return StampedAction{ChooseLayoutFile{ToUtf8(name)}, {}};
}

// "route": sets the route, as its button in the window.
ParsedMessage RouteAction(const QJsonObject& message, const PanelExtent& extent) {
    const std::optional<int> index = Element(message);
    if (!index) return Refusal{RefusalReason::Malformed};
    if (*index < 0 || *index >= static_cast<int>(extent.routes.size()) ||
        !extent.routes[static_cast<std::size_t>(*index)])
        return Refusal{RefusalReason::UnknownElement};
    return StampedAction{SetRoute{*index}, {}};
}

ParsedMessage Action(const QString& name, const QJsonObject& message, const PanelExtent& extent) {
    if (name == QLatin1String("direction")) return ThrottleAction(message, extent, true);
    if (name == QLatin1String("step")) return ThrottleAction(message, extent, false);
    if (name == QLatin1String("section")) return ElementAction(message, extent, true);
    if (name == QLatin1String("turnout")) return ElementAction(message, extent, false);
    if (name == QLatin1String("all-off")) return StampedAction{AllOff{}, {}};
    if (name == QLatin1String("reset-turnouts")) return StampedAction{ResetTurnouts{}, {}};
    if (name == QLatin1String("choose-file")) return FileAction(message);
    if (name == QLatin1String("save")) return StampedAction{SaveSettings{}, {}};
    if (name == QLatin1String("route")) return RouteAction(message, extent);
    return Refusal{RefusalReason::UnknownAction};
}

}  // namespace

ParsedMessage ParseRemoteMessage(const QByteArray& bytes, const PanelExtent& extent) {
    if (bytes.size() > kMaxRemoteMessageBytes) return Refusal{RefusalReason::TooLarge};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return Refusal{RefusalReason::Malformed};
    const QJsonObject message = document.object();
    const QJsonValue action = message.value(QLatin1String("action"));
    if (!action.isString()) return Refusal{RefusalReason::Malformed};
    const QString name = action.toString();

    if (name == QLatin1String("heartbeat")) return Heartbeat{};
    ActionStamp stamp;
    if (!ReadStamp(message, "seen", false, stamp.seen) || !ReadStamp(message, "at", true, stamp.at))
        return Refusal{RefusalReason::Malformed};
    ParsedMessage parsed = Action(name, message, extent);
    if (auto* stamped = std::get_if<StampedAction>(&parsed)) stamped->stamp = stamp;
    return parsed;
}

// Each refusal's name for scripts and its German text for the phone, in the
// order of the enum.
struct RefusalWords {
    const char* name;
    const char16_t* text;
};
constexpr RefusalWords kRefusalWords[] = {
    {"malformed", u"Nachricht nicht verstanden"},
    {"too-large", u"Nachricht zu lang"},
    {"unknown-action", u"Unbekannte Aktion"},
    {"unknown-element", u"Dieses Element gibt es im Gleisplan nicht"},
    {"step-out-of-range", u"Fahrstufe au\u00DFerhalb von 0 bis 28"},
    {"flood", u"Zu viele Nachrichten, bitte langsamer"},
    {"busy", u"Am Stellpult ist gerade eine Meldung offen"},
    {"too-many-connections", u"Zu viele Ger\u00E4te verbunden"},
    {"wrong-code", u"Zugangscode ung\u00FCltig, bitte den QR-Code am Stellpult neu scannen"},
    {"stale", u"Zu sp\u00E4t angekommen oder auf altem Stand: nicht ausgef\u00FChrt, bitte nochmal"},
    {"wrong-origin", u"Verbindung nur von der Seite des Stellpults"},
    {"wrong-path", u"Zugangscode stimmt, aber die Adresse nicht: bitte die Seite neu laden"},
    {"direction-first", u"Erst eine Richtung w\u00E4hlen"},
};
static_assert(std::size(kRefusalWords) == static_cast<std::size_t>(RefusalReason::DirectionFirst) + 1);

const char* ReasonName(RefusalReason reason) { return kRefusalWords[static_cast<std::size_t>(reason)].name; }

QString ReasonText(RefusalReason reason) {
    return QString::fromUtf16(kRefusalWords[static_cast<std::size_t>(reason)].text);
}

QByteArray RefusalMessage(RefusalReason reason) {
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("refused")},
                              {QStringLiteral("reason"), QLatin1String(ReasonName(reason))},
                              {QStringLiteral("text"), ReasonText(reason)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

}  // namespace stellpult

namespace stellpult {

QByteArray HelloMessage(qint64 panelTimeMs) {
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("hello")},
                              {QStringLiteral("version"), kRemoteProtocolVersion},
                              {QStringLiteral("heartbeatMs"), kRemoteHeartbeatMs},
                              {QStringLiteral("silentMs"), kRemoteSilentMs},
                              {QStringLiteral("maxActionAgeMs"), kMaxActionAgeMs},
                              {QStringLiteral("time"), static_cast<double>(panelTimeMs)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray AckMessage(const char* action, qint64 revision) {
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("ack")},
                              {QStringLiteral("action"), QLatin1String(action)},
                              {QStringLiteral("revision"), static_cast<double>(revision)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

const char* ActionName(const RemoteAction& action) {
    constexpr const char* kNames[] = {"direction", "step",    "section",        "turnout",
                                      "all-off",   "reset-turnouts", "section", "turnout",
                                      "choose-file", "save", "route"};
    static_assert(std::size(kNames) == std::variant_size_v<RemoteAction>);
    return kNames[action.index()];
}

QByteArray HeartbeatMessage(qint64 panelTimeMs) {
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("heartbeat")},
                              {QStringLiteral("time"), static_cast<double>(panelTimeMs)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

}  // namespace stellpult
