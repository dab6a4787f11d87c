#include "wiring_steps.h"

#include <utility>

#include "turnout_state.h"

namespace stellpult {

WiringTest::WiringTest(std::vector<WiringStep> steps) : steps_(std::move(steps)), rest_(steps_.size(), 0) {}

bool WiringTest::CanRepeat() const {
    const WiringStep* step = Current();
    return step != nullptr && step->pulsed && !Pulsing() && !pulseWaits_ && rest_[*current_] == 0;
}

const WiringStep* WiringTest::Current() const { return current_ ? &steps_[*current_] : nullptr; }

std::optional<OutputImage> WiringTest::First() {
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (Visited(i)) return MoveTo(i);
    }
    return std::nullopt;
}

std::optional<OutputImage> WiringTest::Last() {
    for (std::size_t i = steps_.size(); i-- > 0;) {
        if (Visited(i)) return MoveTo(i);
    }
    return std::nullopt;
}

std::optional<OutputImage> WiringTest::Next() {
    if (!current_) return First();
    for (std::size_t i = *current_ + 1; i < steps_.size(); ++i) {
        if (Visited(i)) return MoveTo(i);
    }
    return std::nullopt;
}

std::optional<OutputImage> WiringTest::Previous() {
    if (!current_) return Last();
    for (std::size_t i = *current_; i-- > 0;) {
        if (Visited(i)) return MoveTo(i);
    }
    return std::nullopt;
}

// A pulse that still runs is not restarted, and a coil that has just been
// on rests first: a held key would otherwise keep it on, or nearly so.
std::optional<OutputImage> WiringTest::Repeat() {
    if (!CanRepeat()) return std::nullopt;
    return StartPulse();
}

std::optional<OutputImage> WiringTest::Tick() {
    for (int& rest : rest_) rest -= rest > 0 ? 1 : 0;
    if (pulseLeft_ != 0) {
        if (--pulseLeft_ != 0) return std::nullopt;
        EndPulse();
        return OutputImage{};
    }
    if (pulseWaits_ && rest_[*current_] == 0) return StartPulse();
    return std::nullopt;
}

OutputImage WiringTest::Leave() {
    if (Pulsing()) EndPulse();
    current_.reset();
    pulseWaits_ = false;
    return OutputImage{};
}

// The current step's pulse starts now, or once its coil has rested.
std::optional<OutputImage> WiringTest::StartPulse() {
    if (rest_[*current_] != 0) {
        pulseWaits_ = true;
        return std::nullopt;
    }
    pulseWaits_ = false;
    pulseLeft_ = kPulseTicks;
    return Lit();
}

void WiringTest::EndPulse() {
    pulseLeft_ = 0;
    rest_[*current_] = kPulseTicks;
}

// The new step's image replaces the old one whole, so whatever the step
// before had set is cleared in the same latch.
std::optional<OutputImage> WiringTest::MoveTo(std::size_t index) {
    if (current_ == index) return std::nullopt;
    const bool lit = current_ && (!steps_[*current_].pulsed || Pulsing());
    if (Pulsing()) EndPulse();
    pulseWaits_ = false;
    current_ = index;
    if (!steps_[index].pulsed) return Lit();
    if (std::optional<OutputImage> pulse = StartPulse()) return pulse;
    // Resting: the bit before goes off now, the pulse follows.
    return lit ? std::optional<OutputImage>(OutputImage{}) : std::nullopt;
}

OutputImage WiringTest::Lit() const {
    OutputImage image;
    image.Set(steps_[*current_].bit);
    return image;
}

}  // namespace stellpult
