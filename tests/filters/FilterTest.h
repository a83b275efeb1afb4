// The fixture of the filter tests: a fake host for pixel memory, and helpers that run a
// filter's algorithm over a small 16-bit RGB block on the working scale.
#pragma once

#include "filters/common/FilterDefinition.h"
#include "kernel/BlockHelpers.h"
#include "kernel/ImageModes.h"
#include "kernel/KernelTest.h"

#include <array>

using FilterTest = KernelTest;

// A locked 16-bit RGB block of w x h whose samples are f(x, y, c).
template <class F> BlockPtr workingBlock(int w, int h, F f) {
    return makeBlock(ImageMode::kRGB16, w, h, f);
}

// A block of one colour.
inline BlockPtr flatBlock(int w, int h, int r, int g, int b) {
    return workingBlock(w, h, [=](int, int, int c) { return c == 0 ? r : (c == 1 ? g : b); });
}

// Runs the algorithm with the given values into a fresh destination of the source's geometry.
inline BlockPtr runFilter(cFilterProcess process, const cFilterValues& values,
                          cPixelBlock& source) {
    BlockPtr destination(source.emptyCopy());
    destination->lockMemory();
    process(values, source, *destination);
    return destination;
}

inline std::array<int, 3> pixelAt(const cPixelBlock& b, int x, int y) {
    return {int(sampleAt(b, x, y, 0)), int(sampleAt(b, x, y, 1)), int(sampleAt(b, x, y, 2))};
}

// The filter's result on a single pixel of that colour.
inline std::array<int, 3> singlePixelResult(const cFilterDefinition& def,
                                            const cFilterValues& values,
                                            const std::array<int, 3>& rgb) {
    auto single = flatBlock(1, 1, rgb[0], rgb[1], rgb[2]);
    return pixelAt(*runFilter(def.process, values, *single), 0, 0);
}
