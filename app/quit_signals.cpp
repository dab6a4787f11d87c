#include "quit_signals.h"

#include <atomic>

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#endif

namespace stellpult {
namespace {

std::atomic<bool> arrived{false};
std::atomic<bool> hangUpReloads{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may only touch a lock-free flag");

}  // namespace

bool QuitSignalArrived() { return arrived.load(); }

#ifdef _WIN32
void CatchQuitSignals() {}
void ReloadOnHangUp(std::function<void()>) {}
void OnQuitSignal(QObject*, std::function<void()>) {}
#else
namespace {

// One byte per signal wakes the event loop. Both ends never block: a full
// socket only means the event loop has a wake-up pending already.
int wakeUp[2] = {-1, -1};
constexpr char kQuitByte = 1;
constexpr char kReloadByte = 2;
std::function<void()>& ReloadAction() {
    static std::function<void()> action;
    return action;
}

void OnSignal(int signal) {
    const int saved = errno;
    const bool reload = signal == SIGHUP && hangUpReloads.load();
    if (!reload) arrived.store(true);
    const char byte = reload ? kReloadByte : kQuitByte;
    [[maybe_unused]] const auto written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

}  // namespace

void CatchQuitSignals() {
    if (wakeUp[0] >= 0) return;
    // Without the wake-up the event loop would never learn of a signal:
    // the default action, which at least ends the program, stays then.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeUp) != 0) {
        wakeUp[0] = wakeUp[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // stays installed: a second signal is caught like the first
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void ReloadOnHangUp(std::function<void()> onReload) {
    ReloadAction() = std::move(onReload);
    hangUpReloads.store(true);
}

void OnQuitSignal(QObject* context, std::function<void()> onQuit) {
    if (wakeUp[0] < 0) return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onQuit = std::move(onQuit)] {
        // Hang-ups that came together reload once; a quit among them wins.
        char bytes[64];
        bool reload = false;
        ssize_t count = 0;
        while ((count = ::read(wakeUp[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < count; ++i) reload = reload || bytes[i] == kReloadByte;
        }
        if (arrived.load()) {
            onQuit();
        } else if (reload && ReloadAction()) {
            ReloadAction()();
        }
    });
}
#endif

}  // namespace stellpult
