#include "user_settings.h"

namespace stellpult {

// Named here rather than through the application's names, so that tests and
// the program read the same store.
std::unique_ptr<QSettings> OpenUserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("stellpult"),
                                       QStringLiteral("stellpult"));
}

}  // namespace stellpult
