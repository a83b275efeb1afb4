/*
 * Checks cDivisor against the built-in division, building one object per divisor and running it
 * over a numerator list that grows as the loop proceeds, so later divisors also meet the edges of
 * earlier ones.
 */
#include "filters/common/Divisor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// The multiplication stands for "/" exactly: every divisor's edges and a spread of numerators,
// both signs.
TEST(Divisor, DividesAsTheDivisionOperator) {
    const std::vector<int32_t> divisors = {1,    2,    3,     7,      180,         1400,
                                           2047, 3000, 65535, 65536,  1 << 30,     INT_MAX,
                                           -1,   -3,   -1400, -65537, INT_MIN + 1, INT_MIN};
    std::vector<int32_t> numerators = {0, 1, -1, INT_MAX, INT_MIN, INT_MIN + 1, 4397457, -4397457};
    uint32_t state = 7;
    for (int i = 0; i < 2000; ++i) {
        // Unsigned wrap-around is well defined, so each run tests the same sequence.
        state = state * 1664525u + 1013904223u;
        numerators.push_back(int32_t(state));
        // Shifts of 1 to 30 give non-negative numerators of fewer bits, down to 0..3.
        numerators.push_back(int32_t(state >> (i % 31)));
    }
    for (int32_t d : divisors) {
        const cDivisor divisor(d);
        // 64-bit sums keep INT_MAX + 1 and INT_MIN - 1 from overflowing before the range check
        // drops them.
        for (int64_t n : {int64_t(d), int64_t(d) - 1, int64_t(d) + 1, 2 * int64_t(d / 2) + 1})
            if (n >= INT_MIN && n <= INT_MAX) numerators.push_back(int32_t(n));
        for (int32_t n : numerators) {
            // 2147483648 does not fit in int32_t, so the expected n / d would itself be undefined.
            if (d == -1 && n == INT_MIN) continue; // no quotient
            ASSERT_EQ(divisor.divide(n), n / d) << n << " / " << d;
        }
    }
}

} // namespace
