#include "kernel/BoxBlurPasses.h"

#include "kernel/Vectorized.h"

#include <algorithm>
#include <cstring>

namespace blur {

namespace {
template <class T>
__attribute__((always_inline)) inline void scaleTo(const int32_t* __restrict sum, T* __restrict out,
                                                   std::size_t count, double f) {
    // Sums of 32 bits over samples of at most 16 bits: the product fits 32 bits.
    for (std::size_t j = 0; j < count; ++j) out[j] = T(int32_t(double(sum[j]) * f));
}

template <class T>
__attribute__((always_inline)) inline void slide(int32_t* __restrict sum, const T* __restrict come,
                                                 const T* __restrict gone, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) sum[j] += int32_t(come[j]) - int32_t(gone[j]);
}

template <int Channels>
__attribute__((always_inline)) inline void
passOfLanes(const int32_t* __restrict in, int32_t* __restrict out, const LanePass& p, double f) {
    constexpr int kWidth = Channels * kLanes;
    int32_t sum[kWidth] = {};
    auto clampIn = [&p](int x) { return std::clamp(x, 0, p.inLast); };
    for (int t = 0; t < p.window; ++t) {
        const int32_t* v = in + clampIn(p.trailStart + t) * kWidth;
        for (int j = 0; j < kWidth; ++j) sum[j] += v[j];
    }
    for (int i = 0;; ++i) {
        int32_t* o = out + std::clamp(p.outStart + i, 0, p.outLast) * kWidth;
        for (int j = 0; j < kWidth; ++j) o[j] = int32_t(double(sum[j]) * f);
        if (i + 1 == p.count) break;
        const int32_t* come = in + clampIn(p.leadStart + i) * kWidth;
        const int32_t* gone = in + clampIn(p.trailStart + i) * kWidth;
        for (int j = 0; j < kWidth; ++j) sum[j] += come[j] - gone[j];
    }
}
typedef int32_t Lanes __attribute__((vector_size(32)));

// Eight vectors of eight, rows into columns.
__attribute__((always_inline)) inline void transpose(Lanes (&m)[kLanes]) {
    Lanes t[kLanes], u[kLanes];
    for (int k = 0; k < kLanes; k += 2) {
        t[k] = __builtin_shufflevector(m[k], m[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[k + 1] = __builtin_shufflevector(m[k], m[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int k = 0; k < kLanes; k += 4)
        for (int h = 0; h < 2; ++h) {
            u[k + 2 * h] =
                __builtin_shufflevector(t[k + h], t[k + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[k + 2 * h + 1] =
                __builtin_shufflevector(t[k + h], t[k + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int k = 0; k < 4; ++k) {
        m[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        m[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

template <class T>
__attribute__((always_inline)) inline void rowsToLanes(const T* const* rows, std::size_t count,
                                                       int32_t* __restrict lanes) {
    typedef T Samples __attribute__((vector_size(kLanes * sizeof(T))));
    std::size_t j = 0;
    for (; j + kLanes <= count; j += kLanes) {
        Lanes m[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            Samples v;
            std::memcpy(&v, rows[l] + j, sizeof v);
            m[l] = __builtin_convertvector(v, Lanes);
        }
        transpose(m);
        std::memcpy(lanes + j * kLanes, m, sizeof m);
    }
    for (; j < count; ++j)
        for (int l = 0; l < kLanes; ++l) lanes[j * kLanes + l] = rows[l][j];
}

template <class T>
__attribute__((always_inline)) inline void
lanesToRows(const int32_t* __restrict lanes, std::size_t count, T* const* rows, int rowCount) {
    typedef T Samples __attribute__((vector_size(kLanes * sizeof(T))));
    std::size_t j = 0;
    for (; j + kLanes <= count; j += kLanes) {
        Lanes m[kLanes];
        std::memcpy(m, lanes + j * kLanes, sizeof m);
        transpose(m);
        for (int l = 0; l < rowCount; ++l) {
            const Samples v = __builtin_convertvector(m[l], Samples);
            std::memcpy(rows[l] + j, &v, sizeof v);
        }
    }
    for (; j < count; ++j)
        for (int l = 0; l < rowCount; ++l) rows[l][j] = T(lanes[j * kLanes + l]);
}
} // namespace

TINTORA_VECTOR_CLONES
void toLanes(const uint16_t* const* rows, std::size_t count, int32_t* lanes) {
    rowsToLanes(rows, count, lanes);
}
TINTORA_VECTOR_CLONES
void toLanes(const uint8_t* const* rows, std::size_t count, int32_t* lanes) {
    rowsToLanes(rows, count, lanes);
}
TINTORA_VECTOR_CLONES
void fromLanes(const int32_t* lanes, std::size_t count, uint16_t* const* rows, int rowCount) {
    lanesToRows(lanes, count, rows, rowCount);
}
TINTORA_VECTOR_CLONES
void fromLanes(const int32_t* lanes, std::size_t count, uint8_t* const* rows, int rowCount) {
    lanesToRows(lanes, count, rows, rowCount);
}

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
void slideSums(int32_t* sum, const uint16_t* come, const uint16_t* gone, std::size_t count) {
    slide(sum, come, gone, count);
}
TINTORA_VECTOR_CLONES
void slideSums(int32_t* sum, const uint8_t* come, const uint8_t* gone, std::size_t count) {
    slide(sum, come, gone, count);
}
TINTORA_VECTOR_CLONES
void slideSums(int32_t* sum, const int32_t* come, const int32_t* gone, std::size_t count) {
    slide(sum, come, gone, count);
}

TINTORA_VECTOR_CLONES
void lanePass(const int32_t* in, int32_t* out, const LanePass& pass, int channels, double f) {
    if (pass.count <= 0) return;
    if (channels == 4)
        passOfLanes<4>(in, out, pass, f);
    else
        passOfLanes<3>(in, out, pass, f);
}

} // namespace blur
