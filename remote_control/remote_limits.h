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
// A finger on the step buttons or the slider stays far below this; the
// heartbeat counts too.
inline constexpr int kMaxRemoteMessagesPerSecond = 20;

// Refusals: a page that means well sees a few; past that the panel stops
// answering them, and a socket that goes on is closed.
inline constexpr int kRepliedRefusalsBurst = 5;
inline constexpr int kRepliedRefusalsPerSecond = 1;
inline constexpr int kRefusalsBeforeClose = 100;

// Both sides send a heartbeat this often; the page calls the panel silent
// after kRemoteSilentMs without a message.
inline constexpr int kRemoteHeartbeatMs = 500;
inline constexpr int kRemoteSilentMs = 1500;
// An action is refused when it left the page longer ago than this, or when
// the state it was based on was replaced longer ago than this.
inline constexpr int kMaxActionAgeMs = 1000;
// With "Regler anhalten, wenn das Telefon schweigt": a throttle a phone moved
// last stops once that phone has been silent this long.
inline constexpr int kStopThrottleAfterSilenceMs = 3000;

// Before the code: every connection, page request or WebSocket, is held to these.
inline constexpr int kMaxOpenConnections = 64;
// Request line and headers of one request; a page request has no body.
inline constexpr int kMaxRequestBytes = 8 * 1024;
// A request must be complete, and a connection must have had an answer,
// within this; WebSocket clients hear the heartbeat far more often.
inline constexpr int kConnectionIdleMs = 5000;

}  // namespace stellpult
