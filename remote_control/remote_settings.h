// The remote control's choices, stored per user (not in paramet.txt, which
// belongs to the layout and may be shared).
#pragma once

#include <QString>

#include "remote_limits.h"

namespace stellpult {

struct RemoteSettings {
    bool on = false;
    quint16 port = kDefaultRemotePort;
    QString code;               // empty until the first switch-on made one
    bool stopOnSilence = true;  // "Regler anhalten, wenn das Telefon schweigt"
};

RemoteSettings LoadRemoteSettings();
// Also makes the settings file readable by its user only: it holds the code.
void StoreRemoteSettings(const RemoteSettings& settings);

}  // namespace stellpult
