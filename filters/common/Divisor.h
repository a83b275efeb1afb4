// Division by a divisor fixed for a whole run, exactly as "/" divides 32-bit integers
// (truncating toward zero), by a multiplication and a shift instead of a division per pixel;
// loops of it vectorise.
#pragma once

#include <cstdint>

class cDivisor {
public:
    // The divisor must not be 0.
    explicit cDivisor(int32_t divisor);

    int32_t divide(int32_t n) const {
        const uint32_t magnitude = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
        const int64_t q = int64_t((uint64_t(magnitude) * multiplier_) >> shift_);
        return int32_t((n < 0) != negative_ ? -q : q);
    }

private:
    uint32_t multiplier_ = 0; // ceil(2^shift / |divisor|)
    int shift_ = 0;           // 31 + ceil(log2 |divisor|)
    bool negative_ = false;
};
