// SIGINT, SIGTERM and SIGHUP close the window the orderly way.
#pragma once

#include <QObject>
#include <functional>

namespace stellpult {

// Calls `onQuit` from the event loop when one of the signals arrives.
void CloseOnQuitSignals(QObject* context, std::function<void()> onQuit);

}  // namespace stellpult
