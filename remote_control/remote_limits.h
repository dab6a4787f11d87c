// What one phone, and all phones together, may ask of the panel.
#pragma once

#include <QtGlobal>

namespace stellpult {

inline constexpr quint16 kDefaultRemotePort = 8413;
inline constexpr int kMaxRemoteClients = 32;
// Every valid message is well under this; a longer one is refused unread.
inline constexpr int kMaxRemoteMessageBytes = 1024;
// Beyond this the socket itself ends the connection, so that no phone can
// make the panel hold a large message at all.
inline constexpr int kMaxRemoteFrameBytes = 64 * 1024;
// A finger on the step buttons or the slider stays far below this.
inline constexpr int kMaxRemoteMessagesPerSecond = 20;

}  // namespace stellpult
