// Switchable sections and "Alles aus".
#include "panel.h"

namespace stellpult {

void Panel::CycleSection(int i) {
    const auto index = static_cast<std::size_t>(i);
    const SectionRecord& r = state_.layout.Sections[index];
    SectionFeed& feed = state_.sections[index].feed;
    // Off -> throttle 0 -> throttle 1 -> off, passing over a throttle whose
    // bit is not wired; ends at the latest in the off state. Throttle 0's bit
    // is written first.
    for (;;) {
        feed = feed == SectionFeed::Off         ? SectionFeed::Throttle0
               : feed == SectionFeed::Throttle0 ? SectionFeed::Throttle1
                                                : SectionFeed::Off;
        if (feed == SectionFeed::Off) {
            SetBit(r.throttle0Bit, false);
            SetBit(r.throttle1Bit, false);
            break;
        }
        if (feed == SectionFeed::Throttle0 && r.throttle0Bit != OutputImage::kNotWired) {
            SetBit(r.throttle0Bit, true);
            SetBit(r.throttle1Bit, false);
            break;
        }
        if (feed == SectionFeed::Throttle1 && r.throttle1Bit != OutputImage::kNotWired) {
            SetBit(r.throttle0Bit, false);
            SetBit(r.throttle1Bit, true);
            break;
        }
    }
    SendOutputs();
}

void Panel::AllOff() {
    DropWaitingPulses();  // a group still to come never goes out
    state_.Outputs.ClearAll();
    // A throw not latched by now never is, unless its latch is on its way:
    // every image from here on has its coil off. The first stop after it is
    // the one that drops it.
    for (TurnoutState& turnout : state_.turnouts) {
        if (!turnout.PulseLatched() && turnout.droppedIn < turnout.thrownIn) turnout.droppedIn = sequence_ + 1;
    }
    // Every slot, not only the current count: a state kept for a longer
    // layout would come back on its reload showing a feed whose bit is clear.
    for (SectionState& section : state_.sections) section.feed = SectionFeed::Off;
    // Stopping throttle 0 sends with throttle 1's bits still as they were;
    // its own stop and the final send clear them.
    for (int t = 0; t < kThrottleCapacity; ++t) {
        if (Throttle(t).shown) ChooseDirection(t, Direction::Stop);
    }
    // Stopping a throttle whose slider is at 0 already writes nothing, so a
    // direction bit written by the other throttle's stop would stay set.
    state_.Outputs.ClearAll();
    Send(FrameKind::AllClear);
}

}  // namespace stellpult
