#include "kernel/Random.h"

#include <cstdlib>

namespace Random {

int draw() {
    return std::rand() & 0x7FFF;
}

void seed(unsigned value) {
    std::srand(value);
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
