// The conversion between modes and sample widths behind cPixelBlock::convertTo, written once for
// every pair of widths. The working-scale conversions run it with a shift on the way in or out.
#pragma once

#include "kernel/Host.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace conversion {

inline bool rgbLike(int mode) {
    return mode == ImageMode::kRGB || mode == ImageMode::kRGB16 || mode == ImageMode::kInt32;
}
inline bool gray(int mode) {
    return mode == ImageMode::kGray || mode == ImageMode::kGray16;
}

// Channels a conversion moves for a mode; 0 for the modes without a sample width.
inline int movedChannels(int mode) {
    const int bpc = bytesPerChannel(mode);
    return bpc ? bytesPerPixel(mode) / bpc : 0;
}

template <class T> uint32_t load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return uint32_t(v);
}
template <class T> void store(uint8_t* p, uint32_t v) {
    const T t = T(v);
    std::memcpy(p, &t, sizeof t);
}

template <class T> struct Width;
template <> struct Width<uint8_t> {
    static constexpr uint32_t max = 255;
    static constexpr int shift = 0;
};
template <> struct Width<uint16_t> {
    static constexpr uint32_t max = 32767;
    static constexpr int shift = 7;
};
template <> struct Width<uint32_t> {
    static constexpr uint32_t max = 65535;
    static constexpr int shift = 8;
};

// The formulas below are written once for a sample (uint32_t) and for a lane of samples (a
// vector of 16-bit lanes, see packedRows): the same operations on either.
struct Unchanged {
    template <class V> V operator()(V v) const { return v; }
};

// f(v) of a conversion from S to D samples: limited to the source's maximum, then shifted to
// the destination's width.
template <class S, class D> struct Rescale {
    template <class V> V operator()(V v) const {
        constexpr uint32_t M = Width<S>::max;
        constexpr int a = Width<S>::shift, b = Width<D>::shift;
        v = v < M ? v : M;
        if constexpr (sizeof(D) > sizeof(S))
            return v << (b - a);
        else
            return v >> (a - b);
    }
};

typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t ByteLanes __attribute__((vector_size(8)));

template <class T> Lanes loadLanes(const uint8_t* p) {
    if constexpr (sizeof(T) == 2) {
        Lanes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        ByteLanes v;
        std::memcpy(&v, p, sizeof v);
        return __builtin_convertvector(v, Lanes);
    }
}
template <class T> void storeLanes(uint8_t* p, Lanes v) {
    if constexpr (sizeof(T) == 2) {
        std::memcpy(p, &v, sizeof v);
    } else {
        const ByteLanes b = __builtin_convertvector(v, ByteLanes);
        std::memcpy(p, &b, sizeof b);
    }
}

// Rows of pixels that are three samples of 8 or 16 bits and nothing else, between RGB-like
// modes: each row is one run of samples, converted eight at a time in 16-bit lanes (every
// intermediate value of these conversions fits 16 bits).
template <class S, class D, class Pre, class Post>
bool packedRows(const cPixelBlock& src, cPixelBlock& dst, int rows, int cols, Pre pre, Post post) {
    if constexpr (sizeof(S) > 2 || sizeof(D) > 2) {
        return false;
    } else {
        if (src.columnBytes != 3 * ptrdiff_t(sizeof(S)) ||
            dst.columnBytes != 3 * ptrdiff_t(sizeof(D)))
            return false;
        const Rescale<S, D> f;
        const std::size_t samples = std::size_t(cols) * 3;
        for (int j = 0; j < rows; ++j) {
            const uint8_t* s = src.data + ptrdiff_t(j) * src.rowBytes;
            uint8_t* d = dst.data + ptrdiff_t(j) * dst.rowBytes;
            // The next row of a tile inside a wide image starts far from this one: asked for
            // ahead, it arrives while this row converts.
            if (j + 1 < rows)
                for (std::size_t k = 0; k < samples * sizeof(S); k += 64)
                    __builtin_prefetch(s + src.rowBytes + ptrdiff_t(k));
            std::size_t i = 0;
            for (; i + 8 <= samples; i += 8)
                storeLanes<D>(d + i * sizeof(D), post(f(pre(loadLanes<S>(s + i * sizeof(S))))));
            for (; i < samples; ++i)
                store<D>(d + i * sizeof(D), post(f(pre(load<S>(s + i * sizeof(S))))));
        }
        return true;
    }
}

// One routine per pair of sample widths; samples are read unsigned, so a negative 32-bit sample
// counts as above the maximum. Runs over the smaller of the two stored sizes, row by row. Every
// source sample passes through pre(v) as it is read, every destination sample through post(v)
// as it is written.
template <class S, class D, class Pre, class Post>
void convertSamples(const cPixelBlock& src, cPixelBlock& dst, Pre pre, Post post) {
    constexpr uint32_t M = Width<S>::max;
    constexpr int a = Width<S>::shift;
    constexpr int b = Width<D>::shift;
    constexpr bool widening = sizeof(D) > sizeof(S);
    const Rescale<S, D> f;
    const int cols = std::min(src.columns(), dst.columns());
    const int rows = std::min(src.rows(), dst.rows());
    if (cols <= 0 || rows <= 0 || !src.data || !dst.data) return;
    const int sm = src.mode, dm = dst.mode;
    const ptrdiff_t spb = src.planeBytes, dpb = dst.planeBytes;
    const ptrdiff_t scb = src.columnBytes, dcb = dst.columnBytes;

    // Each row: f(first source pixel, first destination pixel).
    auto eachPixel = [&](auto convertPixel) {
        for (int j = 0; j < rows; ++j) {
            const uint8_t* s = src.data + ptrdiff_t(j) * src.rowBytes;
            uint8_t* d = dst.data + ptrdiff_t(j) * dst.rowBytes;
            for (int i = 0; i < cols; ++i, s += scb, d += dcb) convertPixel(s, d);
        }
    };
    if (rgbLike(sm) && rgbLike(dm)) {
        if (packedRows<S, D>(src, dst, rows, cols, pre, post)) return;
        eachPixel([&](const uint8_t* s, uint8_t* d) {
            for (int c = 0; c < 3; ++c) store<D>(d + c * dpb, post(f(pre(load<S>(s + c * spb)))));
        });
    } else if (gray(dm) && rgbLike(sm)) {
        eachPixel([&](const uint8_t* s, uint8_t* d) { store<D>(d, post(f(pre(load<S>(s))))); });
    } else if (gray(sm) && rgbLike(dm)) {
        eachPixel([&](const uint8_t* s, uint8_t* d) {
            const uint32_t v = post(f(pre(load<S>(s))));
            for (int c = 0; c < 3; ++c) store<D>(d + c * dpb, v);
        });
    } else {
        // CMYK, Lab or gray of another depth: through the host's colour converter.
        const int srcChannels = std::min(movedChannels(sm), 4);
        const int dstChannels = std::min(movedChannels(dm), 4);
        cHost* host = kernelHost();
        if (!host || srcChannels == 0 || dstChannels == 0) return;
        cColorConverter* converter = host->colorConverter(sm, dm);
        if (!converter) return;
        int16_t* comps = converter->components();
        eachPixel([&](const uint8_t* s, uint8_t* d) {
            for (int k = 0; k < srcChannels; ++k)
                comps[k] = int16_t(std::min<uint32_t>(pre(load<S>(s + k * spb)), M) >> a);
            converter->convert();
            for (int k = 0; k < dstChannels; ++k) {
                uint32_t r = uint32_t(uint16_t(comps[k])) << b;
                if (!widening) r = std::min<uint32_t>(r, M);
                store<D>(d + k * dpb, post(r));
            }
        });
    }
}

// The routine for the two blocks' sample widths; a width other than 1, 2 or 4 converts nothing.
template <class Pre, class Post>
void convertBlock(const cPixelBlock& src, cPixelBlock& dst, Pre pre, Post post) {
    auto to = [&](auto sourceSample) {
        using S = decltype(sourceSample);
        switch (dst.planeBytes) {
        case 1:
            convertSamples<S, uint8_t>(src, dst, pre, post);
            break;
        case 2:
            convertSamples<S, uint16_t>(src, dst, pre, post);
            break;
        case 4:
            convertSamples<S, uint32_t>(src, dst, pre, post);
            break;
        default:
            break;
        }
    };
    switch (src.planeBytes) {
    case 1:
        to(uint8_t());
        break;
    case 2:
        to(uint16_t());
        break;
    case 4:
        to(uint32_t());
        break;
    default:
        break;
    }
}

} // namespace conversion
