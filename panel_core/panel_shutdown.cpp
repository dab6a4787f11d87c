// Shutting down: "Ende" and any other close of the window.
#include "panel.h"

namespace stellpult {

// During a wiring test the test's image stays the one sent, cleared: the
// images "Alles aus" makes on its way never bring back the panel's feeds or
// speeds from before the test.
void Panel::Ende() {
    if (closed_) return;
    if (testImage_) testImage_->ClearAll();
    AllOff();
    // The program ends within one send: its all-clear goes next, not behind
    // a send that ends a coil (the all-clear ends that coil too).
    sink_->Quit();
    testImage_.reset();
    ClosePortAfterSends();  // the window goes at once; the program's end waits for the port
    closed_ = true;
}

void Panel::WindowClosing() {
    if (closed_) return;
    // A wiring test's bit must not outlive the program, and the panel's image
    // from before the test must not come back at its end: the all-clear is
    // handed over before the quit, which keeps it and drops what waits
    // behind it; every image after it is the test's cleared one. As with
    // "Ende", it goes next, not behind a send that ends a coil (it ends that
    // coil too), so the close takes one send.
    if (InWiringTest()) {
        testImage_->ClearAll();
        Send(FrameKind::AllClear);
    }
    // An image that ended a pulse may still be on its way: the quit drops it,
    // and no pulse is left for EndPulses to end. One image more then asks
    // the sink for the latched coils off.
    const bool onItsWay = sequence_ > reportedSequence_;
    bool pulsing = false;
    for (std::size_t i = 0; i < state_.layout.turnouts().size(); ++i) pulsing |= state_.turnouts[i].Pulsing();
    sink_->Quit();  // what waits is dropped; only the pulses end
    EndPulses();
    if (onItsWay && !pulsing) Send(FrameKind::PulseEnd);
    testImage_.reset();
    ClosePortAfterSends();  // the window goes at once; the program's end waits for the port
    closed_ = true;
}

}  // namespace stellpult
