// DELAY's wait: sleep to just before the deadline, spin the last stretch.
#pragma once

namespace stellpult {

// Waits `microseconds`, accurate to 10 % plus 50 µs; 0 or less waits not at all.
void WaitMicroseconds(double microseconds);

}  // namespace stellpult
