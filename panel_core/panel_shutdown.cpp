// Shutting down: "Ende" and any other close of the window.
#include "panel.h"

namespace stellpult {

void Panel::Ende() {
    if (closed_) return;
    AllOff();
    ClosePort();
    closed_ = true;
}

void Panel::WindowClosing() {
    if (closed_) return;
    sink_->Quit();  // what waits is dropped; only the pulses end
    EndPulses();
    ClosePort();
    closed_ = true;
}

}  // namespace stellpult
