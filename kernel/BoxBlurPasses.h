// The inner loops of the streamed box blur for 8- and 16-bit samples with sums of 32 bits,
// written as plain loops that the compiler vectorises (AVX2 beside the plain instruction set).
// Every output is trunc(sum x f) with the product in double precision, as in the scalar passes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blur {

// Eight rows side by side: the horizontal passes run over lines of eight lanes, so that the
// running sums of a position move for all eight rows at once. Sample c of stored position x of
// lane l lies at ((x * channels) + c) * kLanes + l.
constexpr int kLanes = 8;

// out[j] = trunc(sum[j] x f) for j < count.
void scaleSums(const int32_t* sum, uint16_t* out, std::size_t count, double f);
void scaleSums(const int32_t* sum, uint8_t* out, std::size_t count, double f);
void scaleSums(const int32_t* sum, int32_t* out, std::size_t count, double f);
// sum[j] += come[j] - gone[j] for j < count.
void slideSums(int32_t* sum, const uint16_t* come, const uint16_t* gone, std::size_t count);
void slideSums(int32_t* sum, const uint8_t* come, const uint8_t* gone, std::size_t count);
void slideSums(int32_t* sum, const int32_t* come, const int32_t* gone, std::size_t count);

// The samples of eight rows side by side, lanes[j * kLanes + l] = rows[l][j] for j < count,
// and back, rows[l][j] = lanes[j * kLanes + l] for the first `rowCount` rows.
void toLanes(const uint16_t* const* rows, std::size_t count, int32_t* lanes);
void toLanes(const uint8_t* const* rows, std::size_t count, int32_t* lanes);
void fromLanes(const int32_t* lanes, std::size_t count, uint16_t* const* rows, int rowCount);
void fromLanes(const int32_t* lanes, std::size_t count, uint8_t* const* rows, int rowCount);

// One pass over eight rows of `channels` (3 or 4) samples a position: the window sums start
// from `window` positions (the first trailing ones), outputs land on out positions
// outStart, outStart + 1, ... clamped to 0..outLast, and the window then drops trailing
// position trailStart + i and takes leading position leadStart + i (both clamped to
// 0..inLast), for `count` outputs.
struct LanePass {
    int trailStart, leadStart, outStart, inLast, outLast, count, window;
};
void lanePass(const int32_t* in, int32_t* out, const LanePass& pass, int channels, double f);

} // namespace blur
