#include "precise_delay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#include <time.h>
#endif

namespace stellpult {
namespace {

using Clock = std::chrono::steady_clock;

// How long before the deadline the sleep ends: the usual wake-up delay of this
// thread, learnt from the waits before. Spinning only that stretch keeps a
// wait on time at a fraction of the CPU that a fixed long spin costs.
constexpr auto kLongestSpin = std::chrono::microseconds(250);
thread_local Clock::duration wakeMargin = std::chrono::microseconds(50);

void SleepUntil(Clock::time_point wake) {
#ifdef __linux__
    // Linux lets a sleep end up to the thread's timer slack (50 µs by default)
    // late, to batch wake-ups; a slack of 1 ns wakes it when asked.
    thread_local const bool slackSet = ::prctl(PR_SET_TIMERSLACK, 1UL) == 0;
    (void)slackSet;
    // steady_clock is CLOCK_MONOTONIC; an absolute wake-up cannot drift when
    // the thread is preempted between reading the clock and sleeping.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(since / 1'000'000'000), static_cast<long>(since % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(wake);
#endif
}

}  // namespace

void WaitMicroseconds(double microseconds) {
    if (!(microseconds > 0)) return;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double, std::micro>(microseconds));
    if (const auto wake = deadline - wakeMargin; wake > Clock::now()) {
        SleepUntil(wake);
        // A moving average of an eighth: one late wake-up (a descheduled
        // process) moves the margin little, and never past the longest spin.
        const auto late = std::min<Clock::duration>(Clock::now() - wake, kLongestSpin);
        wakeMargin += (late - wakeMargin) / 8;
    }
    while (Clock::now() < deadline) {
    }
}

}  // namespace stellpult
