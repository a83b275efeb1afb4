#include "kernel/Random.h"

#include <cstdlib>

namespace Random {
namespace {
// Seeds a second apart, or a tile's corner apart, start far apart in the sequence: the seed goes
// through a 64-bit mix before it becomes the state.
constexpr uint64_t stateFor(unsigned value) {
    uint64_t z = uint64_t(value) + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}
} // namespace

// Unseeded, the generator runs as if seeded with 1, as rand() does.
uint64_t gState = stateFor(1);

void seed(unsigned value) {
    gState = stateFor(value);
}

std::time_t clockSeconds() {
    if (const char* fixed = std::getenv("TINTORA_FIXED_TIME")) {
        char* end = nullptr;
        const long long v = std::strtoll(fixed, &end, 10);
        if (end != fixed) return static_cast<std::time_t>(v);
    }
    return std::time(nullptr);
}

void seedFromClock() {
    seed(static_cast<unsigned>(clockSeconds()));
}

} // namespace Random
