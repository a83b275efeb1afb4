// The inner loops of the streamed box blur for 8- and 16-bit samples with sums of 32 bits,
// written as plain loops that the compiler vectorises. Every output is trunc(sum x f) with the
// product in double precision, as in the scalar passes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blur {

// out[j] = trunc(sum[j] x f) for j < count.
void scaleSums(const int32_t* sum, uint16_t* out, std::size_t count, double f);
void scaleSums(const int32_t* sum, uint8_t* out, std::size_t count, double f);
void scaleSums(const int32_t* sum, int32_t* out, std::size_t count, double f);
// out[j] = trunc(sum[j] x f), then sum[j] += come[j] - gone[j], for j < count.
void scaleAndSlide(int32_t* sum, uint16_t* out, const uint16_t* come, const uint16_t* gone,
                   std::size_t count, double f);
void scaleAndSlide(int32_t* sum, uint8_t* out, const uint8_t* come, const uint8_t* gone,
                   std::size_t count, double f);

// The running totals of a line of `channels` samples a position whose positions before the
// first and after `last` repeat the edge sample: totals[c] = 0 and
// totals[(j + 1) * channels + c] = the sum of line[clamp(base + i, 0, last) * channels + c] for
// i <= j, for j < count. The totals wrap around at 2^32; the difference of two of them is exact
// wherever the true difference is below 2^31.
void runningTotals(const uint16_t* line, int last, int base, int count, int channels,
                   uint32_t* totals);
void runningTotals(const uint8_t* line, int last, int base, int count, int channels,
                   uint32_t* totals);
// out[j] = trunc((upper[j] - lower[j]) x f) for j < count: the sums of windows from totals.
void scaleDifferences(const uint32_t* lower, const uint32_t* upper, uint16_t* out,
                      std::size_t count, double f);
void scaleDifferences(const uint32_t* lower, const uint32_t* upper, uint8_t* out, std::size_t count,
                      double f);

} // namespace blur
