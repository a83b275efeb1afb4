/*
 * Inner loops of the box blur over 8- and 16-bit samples. One route keeps a window sum per sample
 * and slides it along; the other lays down running totals of a line, after which each window sum
 * is the difference of two totals. The loop bodies are templates on the sample type, and the
 * exported overloads below only pick the type. The body templates that scale are forced inline, so
 * each overload carries its own copy of the loop.
 */
#include "kernel/BoxBlurPasses.h"

#include "kernel/Vectorized.h"

#include <algorithm>

namespace blur {

namespace {

template <class T>
__attribute__((always_inline)) inline void scaleTo(const int32_t* __restrict sum, T* __restrict out,
                                                   std::size_t count, double f) {
    // Sums of 32 bits over samples of at most 16 bits: the product fits 32 bits.
    for (std::size_t j = 0; j < count; ++j) out[j] = T(int32_t(double(sum[j]) * f));
}

// The output is formed before the sum moves on, so it belongs to the window as it stood on entry.
// With f = 0.25, sum 43, come 14 and gone 6, out gets 10 (10.75 truncated) and the sum becomes 51.
// The restrict qualifiers require that sum and out overlap neither each other nor the rows read.
template <class T>
__attribute__((always_inline)) inline void
scaleSlide(int32_t* __restrict sum, T* __restrict out, const T* __restrict come,
           const T* __restrict gone, std::size_t count, double f) {
    for (std::size_t j = 0; j < count; ++j) {
        out[j] = T(int32_t(double(sum[j]) * f));
        sum[j] += int32_t(come[j]) - int32_t(gone[j]);
    }
}

// The totals of N channels, one carried per channel in a register: the positions before the
// line, those on it and those after it, each run without a clamp per position.
template <int N, class T>
void totalsOf(const T* __restrict line, int last, int base, int count,
              uint32_t* __restrict totals) {
    uint32_t t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    uint32_t* out = totals;
    // The pointer advances before storing, so the first N totals keep their zeros and the buffer
    // must hold (count + 1) * N values.
    auto add = [&](const T* s) {
        out += N;
        out[0] = t0 += s[0];
        out[1] = t1 += s[1];
        out[2] = t2 += s[2];
        if constexpr (N == 4) out[3] = t3 += s[3];
    };
    for (int c = 0; c < N; ++c) totals[c] = 0;
    // With last = 9, base = -2 and count = 14, before is 2 and inside is 12: two repeats of
    // position 0, positions 0 to 9, then two repeats of position 9. Using before as the lower
    // bound keeps the second clamp valid when the line starts past last.
    const int before = std::clamp(-base, 0, count);
    const int inside = std::clamp(last - base + 1, before, count);
    int j = 0;
    for (; j < before; ++j) add(line);
#pragma GCC unroll 4
    for (const T* s = line + std::size_t(base + j) * N; j < inside; ++j, s += N) add(s);
    for (const T* s = line + std::size_t(last) * N; j < count; ++j) add(s);
}

template <class T>
void totalsOfChannels(const T* line, int last, int base, int count, int channels,
                      uint32_t* totals) {
    // Any channel count other than 4 is summed as 3.
    if (channels == 4)
        totalsOf<4>(line, last, base, count, totals);
    else
        totalsOf<3>(line, last, base, count, totals);
}

template <class T>
__attribute__((always_inline)) inline void
differences(const uint32_t* __restrict lower, const uint32_t* __restrict upper, T* __restrict out,
            std::size_t count, double f) {
    // The subtraction is unsigned so that a wrapped total still works: lower 4294967290 and upper
    // 10 give 16.
    for (std::size_t j = 0; j < count; ++j)
        out[j] = T(int32_t(double(int32_t(upper[j] - lower[j])) * f));
}

} // namespace

TINTORA_VECTOR_CLONES
void scaleSums(const int32_t* sum, uint16_t* out, std::size_t count, double f) {
    scaleTo(sum, out, count, f);
}
TINTORA_VECTOR_CLONES
void scaleSums(const int32_t* sum, uint8_t* out, std::size_t count, double f) {
    scaleTo(sum, out, count, f);
}
TINTORA_VECTOR_CLONES
void scaleSums(const int32_t* sum, int32_t* out, std::size_t count, double f) {
    scaleTo(sum, out, count, f);
}

TINTORA_VECTOR_CLONES
void scaleAndSlide(int32_t* sum, uint16_t* out, const uint16_t* come, const uint16_t* gone,
                   std::size_t count, double f) {
    scaleSlide(sum, out, come, gone, count, f);
}
TINTORA_VECTOR_CLONES
void scaleAndSlide(int32_t* sum, uint8_t* out, const uint8_t* come, const uint8_t* gone,
                   std::size_t count, double f) {
    scaleSlide(sum, out, come, gone, count, f);
}

void runningTotals(const uint16_t* line, int last, int base, int count, int channels,
                   uint32_t* totals) {
    totalsOfChannels(line, last, base, count, channels, totals);
}
void runningTotals(const uint8_t* line, int last, int base, int count, int channels,
                   uint32_t* totals) {
    totalsOfChannels(line, last, base, count, channels, totals);
}

TINTORA_VECTOR_CLONES
void scaleDifferences(const uint32_t* lower, const uint32_t* upper, uint16_t* out,
                      std::size_t count, double f) {
    differences(lower, upper, out, count, f);
}
TINTORA_VECTOR_CLONES
void scaleDifferences(const uint32_t* lower, const uint32_t* upper, uint8_t* out, std::size_t count,
                      double f) {
    differences(lower, upper, out, count, f);
}

} // namespace blur
