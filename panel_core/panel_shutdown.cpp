// Shutting down: "Ende" and any other close of the window.
#include "panel.h"

namespace stellpult {

void Panel::Ende() {
    if (closed_) return;
    testImage_.reset();  // its all-clear is the stop's
    AllOff();
    // The program ends within one send: its all-clear goes next, not behind
    // a send that ends a coil (the all-clear ends that coil too).
    sink_->Quit();
    ClosePort();
    closed_ = true;
}

void Panel::WindowClosing() {
    if (closed_) return;
    // A wiring test's held bit must not outlive the program: the panel's own
    // image is latched before anything is dropped.
    if (InWiringTest()) {
        EndWiringTest();
        sink_->UsePort([] {});
    }
    sink_->Quit();  // what waits is dropped; only the pulses end
    EndPulses();
    ClosePort();
    closed_ = true;
}

}  // namespace stellpult
