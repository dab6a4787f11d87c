#include "chain_echo.h"

#include <utility>

#include "chain_measurement.h"

namespace stellpult {

std::string ChainFault::Text() const {
    return "Register " + std::to_string((stage - 1) / kBitsPerRegister + 1) + ", Stufe " +
           std::to_string((stage - 1) % kBitsPerRegister + 1) + " kam als " + (cameAs ? "1" : "0") + " zur\u00FCck";
}

bool ChainEcho::Begin(const ReturnCheck& check, int port) {
    if (!(check == check_) || port != port_) {
        check_ = check;
        port_ = port;
        stages_.assign(static_cast<std::size_t>(check.bits > 0 ? check.bits : 0), std::nullopt);
    }
    reads_ = 0;
    return check_.bits > 0;
}

void ChainEcho::Shift(std::optional<int> level, bool bitIn) {
    if (stages_.empty()) return;
    const std::optional<bool> expected = stages_.back();
    stages_.pop_back();
    stages_.push_front(bitIn);
    // The read before the i-th edge shows what the stage check_.bits - i
    // held when this send began; later reads show this send's own bits,
    // which have passed every stage and say no more.
    const int stage = check_.bits - reads_++;
    if (stage < 1 || !expected || !level || fault_) return;
    const bool cameAs = (*level == 1) != check_.inverted;
    if (cameAs != *expected) fault_ = ChainFault{stage, cameAs};
}

void ChainEcho::Forget() { stages_.assign(stages_.size(), std::nullopt); }

std::optional<ChainFault> ChainEcho::TakeFault() { return std::exchange(fault_, std::nullopt); }

}  // namespace stellpult
