#include "delay_unit_setting.h"

#include "line_settings.h"
#include "user_settings.h"

namespace stellpult {
namespace {

const QString kKey = QStringLiteral("ports/delayUs");

}  // namespace

std::optional<double> ReadStoredDelayUnit() {
    bool ok = false;
    const double value = OpenUserSettings()->value(kKey).toDouble(&ok);
    if (!ok || value <= 0) return std::nullopt;
    return value;
}

void StoreDelayUnit(double microseconds) { OpenUserSettings()->setValue(kKey, microseconds); }

double EffectiveDelayUnit(const std::string& environmentText, std::optional<double> stored) {
    if (!environmentText.empty()) return ParseDelayUnit(environmentText);
    return stored.value_or(kDefaultDelayUnitMicroseconds);
}

}  // namespace stellpult
