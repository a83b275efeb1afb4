// The one seam through which the kernel and the filters reach the C runtime's pseudo-random
// generator and the clock, so that tests can fix both.
#pragma once

#include <ctime>

namespace Random {

// A uniform draw of 0..32767 from rand() of the C runtime, whatever the runtime's own range:
// the grain and noise formulas take their remainders of draws in that range.
int draw();
// srand() of the C runtime.
void seed(unsigned value);
// Seconds of the clock; TINTORA_FIXED_TIME (decimal seconds) replaces the clock when set.
std::time_t clockSeconds();
// seed(clockSeconds()): done at every host call.
void seedFromClock();

} // namespace Random
