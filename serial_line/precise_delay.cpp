#include "precise_delay.h"

#include <chrono>
#include <thread>

namespace stellpult {

void WaitMicroseconds(double microseconds) {
    if (!(microseconds > 0)) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double, std::micro>(microseconds));
    // A sleep can overshoot by the kernel's timer slack; the last stretch spins.
    constexpr auto kSpin = std::chrono::microseconds(250);
    if (const auto now = Clock::now(); deadline - now > kSpin) std::this_thread::sleep_until(deadline - kSpin);
    while (Clock::now() < deadline) {
    }
}

}  // namespace stellpult
