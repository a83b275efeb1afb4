// The one seam through which the kernel and the filters reach the pseudo-random generator and the
// clock, so that tests can fix both.
#pragma once

#include <cstdint>
#include <ctime>

namespace Random {

// The generator's state: one per module (symbols are hidden), shared by every caller in it, as
// the C runtime's would be. Read and written by draw() and seed() only.
extern uint64_t gState;

// A uniform draw of 0..32767: the grain and noise formulas take their remainders of draws in that
// range. One 64-bit linear congruential step whose top 15 bits are the draw (the low bits of such
// a step repeat quickly; the top ones do not). Inline and without a lock: the pixel loops draw up
// to three times a pixel, and the C runtime's rand() locked at every draw.
inline int draw() {
    gState = gState * 6364136223846793005u + 1442695040888963407u;
    return int(gState >> 49);
}
// Starts the sequence anew: one seed, one sequence.
void seed(unsigned value);
// Seconds of the clock; TINTORA_FIXED_TIME (decimal seconds) replaces the clock when set.
std::time_t clockSeconds();
// seed(clockSeconds()): done at every host call.
void seedFromClock();

} // namespace Random
