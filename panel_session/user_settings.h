// The user's own settings store, in the desktop's usual place for settings
// (~/.config/stellpult/stellpult.conf on Linux, the registry on Windows): what
// belongs to this user on this computer rather than to a layout folder.
#pragma once

#include <QSettings>
#include <memory>

namespace stellpult {

std::unique_ptr<QSettings> OpenUserSettings();

}  // namespace stellpult
