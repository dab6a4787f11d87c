// Checking soldered boards output by output: the wiring test steps through
// the chain's bits from the port and latches one bit at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output_image.h"

namespace stellpult {

// One bit of the chain as the wiring test visits it. The layer that knows the
// layout's output map fills these in (see WiringSteps in the checker's
// analysis); this class only decides what to latch.
struct WiringStep {
    int bit = 0;          // 1 to the chain's length
    bool free = false;    // nothing in the layout drives it
    bool pulsed = false;  // latched for the pulse time only: a coil, or a free bit
    std::string role;     // what it drives, for people; empty when free
};

// The rule, whatever the order of keys and timer ticks:
//   - every image it gives has at most one bit set, the current step's bit;
//   - a pulsed bit is set from the image that sets it until the all-clear of
//     the kPulseTicks-th tick after it, and never longer: a move to another
//     step clears it in the same image, and a repeat waits for the all-clear;
//   - between two pulses of one bit it is off for at least kPulseTicks ticks:
//     a repeat before then does nothing, and a move back onto it pulses it
//     only once that rest is over;
//   - a held bit is set exactly while its step is the current one;
//   - Leave() gives the all-clear.
// Every action returns the image to latch now, or nothing when the outputs
// stay as they are.
class WiringTest {
public:
    // One step per bit of the chain, bit 1 first.
    explicit WiringTest(std::vector<WiringStep> steps);

    int BitCount() const { return static_cast<int>(steps_.size()); }
    const std::vector<WiringStep>& Steps() const { return steps_; }
    // The step shown, or null before the first move and after Leave().
    const WiringStep* Current() const;
    bool Pulsing() const { return pulseLeft_ != 0; }
    // The current step's coil rests after its last pulse; its pulse follows
    // by itself when the rest is over.
    bool PulseWaits() const { return pulseWaits_; }
    // "Nochmal pulsen" would pulse now.
    bool CanRepeat() const;

    // Free bits are skipped by default; a step already on one stays there.
    void VisitFree(bool visit) { visitFree_ = visit; }

    std::optional<OutputImage> First();
    std::optional<OutputImage> Last();
    std::optional<OutputImage> Next();      // before the first move: First()
    std::optional<OutputImage> Previous();  // before the first move: Last()
    std::optional<OutputImage> Repeat();    // a pulsed bit: pulse it again, once it rested
    std::optional<OutputImage> Tick();      // the 100 ms timer: ends a pulse, or a rest
    OutputImage Leave();                    // the all-clear; no step is current

private:
    bool Visited(std::size_t index) const { return visitFree_ || !steps_[index].free; }
    std::optional<OutputImage> MoveTo(std::size_t index);
    std::optional<OutputImage> StartPulse();
    void EndPulse();
    OutputImage Lit() const;

    std::vector<WiringStep> steps_;
    std::optional<std::size_t> current_;
    bool visitFree_ = false;
    int pulseLeft_ = 0;       // ticks until a pulsed bit clears; 0 = none set
    std::vector<int> rest_;   // per step: ticks until its bit may be pulsed again
    bool pulseWaits_ = false;  // the current step's pulse waits for its rest to end
};

}  // namespace stellpult
