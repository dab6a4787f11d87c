#include "remote_protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <iterator>
#include <optional>

#include "curve.h"
#include "remote_limits.h"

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
        if (name == QLatin1String("forward")) return ChooseDirection{*throttle, Direction::Forward};
        if (name == QLatin1String("stop")) return ChooseDirection{*throttle, Direction::Stop};
        if (name == QLatin1String("reverse")) return ChooseDirection{*throttle, Direction::Reverse};
        return Refusal{RefusalReason::Malformed};
    }
    const std::optional<int> step = WholeNumber(message.value(QLatin1String("step")));
    if (!step) return Refusal{RefusalReason::Malformed};
    if (*step < 0 || *step > kSpeedSteps) return Refusal{RefusalReason::StepOutOfRange};
    return SetStep{*throttle, *step};
}

std::optional<int> Element(const QJsonObject& message) { return WholeNumber(message.value(QLatin1String("index"))); }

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

    if (name == QLatin1String("direction")) return ThrottleAction(message, extent, true);
    if (name == QLatin1String("step")) return ThrottleAction(message, extent, false);
    if (name == QLatin1String("section") || name == QLatin1String("turnout")) {
        const bool section = name == QLatin1String("section");
        const std::optional<int> index = Element(message);
        if (!index) return Refusal{RefusalReason::Malformed};
        if (*index < 0 || *index >= (section ? extent.sections : extent.turnouts))
            return Refusal{RefusalReason::UnknownElement};
        if (section) return CycleSection{*index};
        return ThrowTurnout{*index};
    }
    if (name == QLatin1String("all-off")) return AllOff{};
    if (name == QLatin1String("reset-turnouts")) return ResetTurnouts{};
    return Refusal{RefusalReason::UnknownAction};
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
};
static_assert(std::size(kRefusalWords) == static_cast<std::size_t>(RefusalReason::WrongCode) + 1);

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
