#include "user_settings.h"

#include <QUrl>

namespace stellpult {
namespace {

// A device name holds slashes, which the store takes for groups.
QString ChainLengthKey(const std::string& device) {
    return QStringLiteral("chainLength/") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(device)));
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

int StoredChainLength(const std::string& device) { return StoredChainLengths().Known(device); }

void ForgetChainLength(const std::string& device) { OpenUserSettings()->remove(ChainLengthKey(device)); }

}  // namespace stellpult
