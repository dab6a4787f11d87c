// SIGINT, SIGTERM and SIGHUP end the program the orderly way, whenever they
// arrive: the handler only notes the signal, the program acts on it. Without
// a window SIGHUP reloads instead, as a service's hang-up does.
#pragma once

#include <QObject>
#include <functional>

namespace stellpult {

// Catches the three signals from now on. Call first in main(), before
// anything that takes time, so that no moment is left to the default action
// (which would end the program with a coil still energised).
void CatchQuitSignals();

// SIGHUP calls `onReload` from the event loop from now on, instead of ending
// the program. Call after CatchQuitSignals and before OnQuitSignal.
void ReloadOnHangUp(std::function<void()> onReload);

// True once one of the signals arrived; for the places that are not in the
// event loop (start-up, after a modal message).
bool QuitSignalArrived();

// Calls `onQuit` from the event loop at every signal, also at one that came
// before this call. Needs the application object; call it once.
void OnQuitSignal(QObject* context, std::function<void()> onQuit);

}  // namespace stellpult
