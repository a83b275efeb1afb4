// Direct access to stored samples, for building fixtures and checking results without cursors.
#pragma once

#include "foundation/Exception.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using BlockPtr = std::unique_ptr<cPixelBlock>;

// Sample c of stored pixel (i, j), widened; mode 17 samples are signed.
inline int64_t sampleAt(const cPixelBlock& b, int i, int j, int c) {
    const uint8_t* p =
        b.data + ptrdiff_t(j) * b.rowBytes + ptrdiff_t(i) * b.columnBytes + c * b.planeBytes;
    switch (b.planeBytes) {
    case 1:
        return *p;
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

inline void setSample(cPixelBlock& b, int i, int j, int c, int64_t v) {
    uint8_t* p =
        b.data + ptrdiff_t(j) * b.rowBytes + ptrdiff_t(i) * b.columnBytes + c * b.planeBytes;
    if (b.planeBytes == 1) *p = uint8_t(v);
    if (b.planeBytes == 2) {
        const uint16_t s = uint16_t(v);
        std::memcpy(p, &s, 2);
    }
    if (b.planeBytes == 4) {
        const int32_t s = int32_t(v);
        std::memcpy(p, &s, 4);
    }
}

// A locked block of the mode's class with own memory at (x, y), every sample from f(i, j, c).
template <class F>
BlockPtr makeBlock(int mode, int width, int height, F f, int scale = 1, int x = 0, int y = 0) {
    BlockPtr b(createPixelBlockOfSize(width, height, bytesPerChannel(mode), bytesPerPixel(mode), 0,
                                      scale, mode, 0, x, y));
    b->lockMemory();
    for (int j = 0; j < b->rows(); ++j)
        for (int i = 0; i < b->columns(); ++i)
            for (int c = 0; c < bytesPerPixel(mode) / bytesPerChannel(mode); ++c)
                setSample(*b, i, j, c, f(i, j, c));
    return b;
}

inline BlockPtr uniformBlock(int mode, int width, int height, int64_t v, int scale = 1) {
    return makeBlock(
        mode, width, height, [v](int, int, int) { return v; }, scale);
}

// Every stored sample of two blocks of one geometry equal; else the first that differs.
inline ::testing::AssertionResult sameSamples(const cPixelBlock& actual,
                                              const cPixelBlock& expected) {
    const int channels = bytesPerPixel(expected.mode) / bytesPerChannel(expected.mode);
    for (int j = 0; j < expected.rows(); ++j)
        for (int i = 0; i < expected.columns(); ++i)
            for (int c = 0; c < channels; ++c)
                if (sampleAt(actual, i, j, c) != sampleAt(expected, i, j, c))
                    return ::testing::AssertionFailure()
                           << "at " << i << "," << j << " channel " << c << ": "
                           << sampleAt(actual, i, j, c) << " where " << sampleAt(expected, i, j, c)
                           << " was due";
    return ::testing::AssertionSuccess();
}

// The message of the exception that f raises by pointer (deleted here), or "" when none.
template <class F> std::string raisedMessage(F f) {
    try {
        f();
    } catch (ZAN_STD::cMessageException* e) {
        std::unique_ptr<ZAN_STD::cMessageException> owned(e);
        return e->message();
    }
    return "";
}
