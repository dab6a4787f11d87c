// The wiring test's images on the panel's one send path.
#include "panel.h"

namespace stellpult {

// No coil of the panel may be left on under the test's images: its pulses
// end here, waiting ones and those whose image is still on its way are
// dropped, so the panel's image holds none when the test ends and no leg is
// shown that never latched. The all-clear latched here stops the trains, so
// the sliders go to 0 with it.
void Panel::BeginWiringTest() {
    if (InWiringTest() || closed_) return;
    DropWaitingPulses();
    DropRoutes(true);
    DropThrowsInFlight();
    for (TurnoutState& turnout : state_.turnouts) turnout.pulseLeft = 0;
    for (const TurnoutRecord& r : state_.layout.turnouts()) {
        SetBit(r.leg2Bit, false);
        SetBit(r.leg1Bit, false);
    }
    ZeroSpeeds();
    testImage_.emplace();
    testFirst_ = sequence_ + 1;
    Send(FrameKind::Update);
}

void Panel::LatchTestImage(const OutputImage& image) {
    if (!InWiringTest() || closed_) return;
    testImage_ = image;
    Send(FrameKind::Update);
}

// Sections and turnouts come back as they were; a train only moves when the
// user sets a speed again. A throw made during the test goes out now: its
// time counts from this image, not from a test image that never held it.
void Panel::EndWiringTest() {
    if (!InWiringTest() || closed_) return;
    testImage_.reset();
    testLast_ = sequence_;
    ZeroSpeeds();
    for (std::size_t i = 0; i < state_.layout.turnouts().size(); ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        const bool dropped = turnout.droppedIn > turnout.thrownIn;
        if (!turnout.PulseLatched() && !dropped && TestImage(turnout.thrownIn)) turnout.thrownIn = sequence_ + 1;
    }
    Send(FrameKind::Update);
}

}  // namespace stellpult
