#include "wiring_test.h"

#include <utility>

#include "turnout_state.h"

namespace stellpult {

WiringTest::WiringTest(std::vector<WiringStep> steps) : steps_(std::move(steps)) {}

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

// A pulse that still runs is not restarted: a held key would keep the coil on.
std::optional<OutputImage> WiringTest::Repeat() {
    const WiringStep* step = Current();
    if (step == nullptr || !step->pulsed || Pulsing()) return std::nullopt;
    pulseLeft_ = kPulseTicks;
    return Lit();
}

std::optional<OutputImage> WiringTest::Tick() {
    if (pulseLeft_ == 0 || --pulseLeft_ != 0) return std::nullopt;
    return OutputImage{};
}

OutputImage WiringTest::Leave() {
    current_.reset();
    pulseLeft_ = 0;
    return OutputImage{};
}

// The new step's image replaces the old one whole, so whatever the step
// before had set is cleared in the same latch.
std::optional<OutputImage> WiringTest::MoveTo(std::size_t index) {
    if (current_ == index) return std::nullopt;
    current_ = index;
    pulseLeft_ = steps_[index].pulsed ? kPulseTicks : 0;
    return Lit();
}

OutputImage WiringTest::Lit() const {
    OutputImage image;
    image.Set(steps_[*current_].bit);
    return image;
}

}  // namespace stellpult
