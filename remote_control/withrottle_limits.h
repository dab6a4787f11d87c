// What one throttle app, and all of them together, may ask of the panel.
#pragma once

#include <QtGlobal>

#include "remote_limits.h"

namespace stellpult {

// The port the apps look for first.
inline constexpr quint16 kDefaultWiThrottlePort = 12090;
inline constexpr int kMaxWiThrottleClients = kMaxRemoteClients;
// A line longer than this closes the connection.
inline constexpr int kMaxWiThrottleLineBytes = 1024;
// Lines per second as on the phone page; a stop ("X", "PPA0", quitting)
// always passes.
inline constexpr int kMaxWiThrottleLinesPerSecond = kMaxRemoteMessagesPerSecond;
// Told to every app: an app that asked to be watched ("*+") and sends
// nothing for this long gets the throttles it holds stopped.
inline constexpr int kWiThrottleHeartbeatSeconds = 5;
static_assert(kWiThrottleHeartbeatSeconds <= 10);
// A connection that has not named itself (N or HU) by then is closed.
inline constexpr int kWiThrottleNameWithinMs = 10000;
// How often the server looks for silent apps and unnamed connections.
inline constexpr int kWiThrottleWatchMs = 250;

}  // namespace stellpult
