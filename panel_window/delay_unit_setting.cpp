#include "delay_unit_setting.h"

#include <QString>
#include <algorithm>

#include "line_settings.h"
#include "qt_text.h"
#include "user_settings.h"

namespace stellpult {
namespace {

const QString kKey = QStringLiteral("ports/delayUs");

}  // namespace

std::optional<double> ReadStoredDelayUnit() {
    bool ok = false;
    const double value = OpenUserSettings()->value(kKey).toDouble(&ok);
    if (!ok || !(value > 0)) return std::nullopt;
    return std::min(value, kLongestDelayUnitMicroseconds);
}

void StoreDelayUnit(double microseconds) { OpenUserSettings()->setValue(kKey, microseconds); }

double EffectiveDelayUnit(const std::string& environmentText, std::optional<double> stored) {
    if (!environmentText.empty()) {
        if (const std::optional<double> unit = ParseDelayUnit(environmentText)) return *unit;
    }
    return stored.value_or(kDefaultDelayUnitMicroseconds);
}

std::string DelayVariableRefusal(const std::string& environmentText) {
    if (environmentText.empty() || ParseDelayUnit(environmentText)) return {};
    return ToUtf8(QStringLiteral("%1=%2 wird nicht verwendet: erlaubt sind 0 bis %3 Mikrosekunden.")
                      .arg(QString::fromLatin1(kDelayVariable), FromUtf8(environmentText))
                      .arg(kLongestDelayUnitMicroseconds));
}

}  // namespace stellpult
