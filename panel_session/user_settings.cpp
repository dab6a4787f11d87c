#include "user_settings.h"

#include <QUrl>

namespace stellpult {
namespace {

// A device name holds slashes, which the store takes for groups.
QString DeviceKey(const std::string& device) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(device)));
}

QString ChainLengthKey(const std::string& device) { return QStringLiteral("chainLength/") + DeviceKey(device); }

QString ReturnWireKey(const std::string& device, const char* member) {
    return QStringLiteral("returnWire/") + DeviceKey(device) + QLatin1Char('/') + QLatin1String(member);
}

}  // namespace

// Named here rather than through the application's names, so that tests and
// the program read the same store.
std::unique_ptr<QSettings> OpenUserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("stellpult"),
                                       QStringLiteral("stellpult"));
}

// One store for the program's life: stores of one file share what they
// read, so a reset in the port dialog counts from the next send on.
StoredChainLengths::StoredChainLengths() : settings_(OpenUserSettings()) {}

int StoredChainLengths::Known(const std::string& device) const {
    return settings_->value(ChainLengthKey(device), 0).toInt();
}

void StoredChainLengths::Remember(const std::string& device, int bits) {
    settings_->setValue(ChainLengthKey(device), bits);
}

std::optional<ReturnWire> StoredChainLengths::Wire(const std::string& device) const {
    const int bits = settings_->value(ReturnWireKey(device, "bits"), 0).toInt();
    if (bits <= 0) return std::nullopt;
    return ReturnWire{bits, settings_->value(ReturnWireKey(device, "inverted"), false).toBool(),
                      settings_->value(ReturnWireKey(device, "check"), true).toBool()};
}

void StoredChainLengths::RememberWire(const std::string& device, const std::optional<ReturnWire>& wire) {
    settings_->setValue(ReturnWireKey(device, "bits"), wire ? wire->bits : 0);
    settings_->setValue(ReturnWireKey(device, "inverted"), wire && wire->inverted);
    settings_->setValue(ReturnWireKey(device, "check"), wire && wire->checkEverySend);
}

bool StoredChainLengths::MeasureAtOpening(const std::string& device) const {
    return settings_->value(ReturnWireKey(device, "measureAtOpening"), false).toBool();
}

void StoredChainLengths::SetMeasureAtOpening(const std::string& device, bool measure) {
    settings_->setValue(ReturnWireKey(device, "measureAtOpening"), measure);
}

int StoredChainLength(const std::string& device) { return StoredChainLengths().Known(device); }

void ForgetChainLength(const std::string& device) { OpenUserSettings()->remove(ChainLengthKey(device)); }

}  // namespace stellpult
