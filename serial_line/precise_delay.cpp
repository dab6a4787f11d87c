#include "precise_delay.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace stellpult {

double DelayUnitMicroseconds() {
    const char* text = std::getenv("STELLPULT_DELAY_US");
    if (text == nullptr || *text == '\0') return 1000;
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used == std::char_traits<char>::length(text) && value >= 0 ? value : 1000;
    } catch (const std::exception&) {
        return 1000;
    }
}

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
