#include "filters/common/Divisor.h"

// For 2^(l-1) < d <= 2^l and m = ceil(2^(31 + l) / d), which stays below 2^32:
// floor(n * m / 2^(31 + l)) = floor(n / d) for 0 <= n <= 2^31, since n * m / 2^(31 + l)
// exceeds n / d by less than n / 2^(31 + l) <= 2^-l <= 1 / d.
cDivisor::cDivisor(int32_t divisor) : negative_(divisor < 0) {
    const uint64_t d = divisor < 0 ? uint64_t(-int64_t(divisor)) : uint64_t(divisor);
    int l = 0;
    while ((uint64_t(1) << l) < d) ++l;
    shift_ = 31 + l;
    multiplier_ = uint32_t(((uint64_t(1) << shift_) + d - 1) / d);
}
