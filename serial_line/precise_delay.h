// DELAY's wait: sleep most of it, spin the last stretch.
#pragma once

namespace stellpult {

// Microseconds in one DELAY unit: STELLPULT_DELAY_US, default 1000.
double DelayUnitMicroseconds();

// Waits `microseconds`, accurate to 10 % plus 50 µs; 0 or less waits not at all.
void WaitMicroseconds(double microseconds);

}  // namespace stellpult
