// How the window names its working folder: short, as the user knows it.
#pragma once

#include <QString>

namespace stellpult {

// "~/Stellpult" for a folder below the home folder; else the path itself.
QString ShortFolderName(const QString& folder);

}  // namespace stellpult
