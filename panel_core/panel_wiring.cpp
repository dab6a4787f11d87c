// The wiring test's images on the panel's one send path.
#include "panel.h"

namespace stellpult {

// No coil of the panel may be left on under the test's images: its pulses
// end here, so the panel's image holds none when the test ends.
void Panel::BeginWiringTest() {
    if (InWiringTest() || closed_) return;
    for (TurnoutState& turnout : state_.turnouts) turnout.pulseLeft = 0;
    for (const TurnoutRecord& r : state_.layout.turnouts()) {
        SetBit(r.leg2Bit, false);
        SetBit(r.leg1Bit, false);
    }
    testImage_.emplace();
    Send(FrameKind::Update);
}

void Panel::LatchTestImage(const OutputImage& image) {
    if (!InWiringTest()) return;
    testImage_ = image;
    Send(FrameKind::Update);
}

void Panel::EndWiringTest() {
    if (!InWiringTest()) return;
    testImage_.reset();
    Send(FrameKind::Update);
}

}  // namespace stellpult
