// Switchable sections and "Alles aus".
#include "panel.h"

namespace stellpult {

namespace {

bool Wired(const SectionRecord& r, SectionFeed feed) {
    switch (feed) {
        case SectionFeed::Throttle0:
            return r.throttle0Bit != OutputImage::kNotWired;
        case SectionFeed::Throttle1:
            return r.throttle1Bit != OutputImage::kNotWired;
        case SectionFeed::Off:
            break;
    }
    return true;
}

}  // namespace

// The window's click: off -> throttle 0 -> throttle 1 -> off, passing over a
// throttle whose bit is not wired; ends at the latest in the off state, and
// sends also when that is where it started.
void Panel::CycleSection(int i) {
    if (Unplugged()) return;
    const SectionRecord& r = state_.layout.sections()[static_cast<std::size_t>(i)];
    SectionFeed feed = state_.sections[static_cast<std::size_t>(i)].feed;
    do {
        feed = feed == SectionFeed::Off         ? SectionFeed::Throttle0
               : feed == SectionFeed::Throttle0 ? SectionFeed::Throttle1
                                                : SectionFeed::Off;
    } while (!Wired(r, feed));
    WriteSectionFeed(i, feed);
    SendOutputs();
}

// Straight to `feed` in one send: never through the feeds between, so no
// image latches the section on the throttle it passes over.
void Panel::SetSectionFeed(int i, SectionFeed feed) {
    const SectionRecord& r = state_.layout.sections()[static_cast<std::size_t>(i)];
    if (!Wired(r, feed) || state_.sections[static_cast<std::size_t>(i)].feed == feed) return;
    if (Unplugged() && feed != SectionFeed::Off) return;
    WriteSectionFeed(i, feed);
    SendOutputs();
}

// Throttle 0's bit is written first (a section with one bit for both ends
// on the later write).
void Panel::WriteSectionFeed(int i, SectionFeed feed) {
    const SectionRecord& r = state_.layout.sections()[static_cast<std::size_t>(i)];
    state_.sections[static_cast<std::size_t>(i)].feed = feed;
    SetBit(r.throttle0Bit, feed == SectionFeed::Throttle0);
    SetBit(r.throttle1Bit, feed == SectionFeed::Throttle1);
}

void Panel::AllOff() {
    DropWaitingPulses();  // a group still to come never goes out
    DropRoutes(false);    // and neither does a route that waits
    state_.outputs.ClearAll();
    // A throw not latched by now never is, unless its latch is on its way:
    // every image from here on has its coil off.
    DropThrowsInFlight();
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
    state_.outputs.ClearAll();
    Send(FrameKind::AllClear);
}

}  // namespace stellpult
