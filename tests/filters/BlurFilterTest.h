// Helpers of the tests of the filters that read a box-blurred copy of their source.
#pragma once

#include "FilterTest.h"
#include "filters/common/FilterPixels.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

// The source blurred as these filters blur it: into a clone, with no margin.
inline BlockPtr blurredCopy(cPixelBlock& source, float radius) {
    BlockPtr b(source.clone());
    b->lockMemory();
    source.boxBlur(radius, b.get());
    return b;
}

// A small block whose samples differ from pixel to pixel and from channel to channel.
inline BlockPtr gradientBlock(int w, int h) {
    return workingBlock(w, h, [](int x, int y, int c) {
        return (397 * x + 211 * y + 577 * c + 31 * x * y) % 2048;
    });
}

// The definition's defaults with some params replaced: {index, value} pairs.
inline cFilterValues withParams(const cFilterDefinition& def,
                                std::initializer_list<std::pair<int, int>> changes) {
    cFilterValues v = def.defaults;
    for (const auto& c : changes) v.params[size_t(c.first)] = c.second;
    return v;
}

// A worked value: a flat block of the input colour gives the expected colour.
struct cWorkedCase {
    const char* what;
    std::array<int, 3> in;
    cFilterValues values;
    std::array<int, 3> expected;
};

// Each case on a 3 x 3 flat block, checked at its centre (pixels at the right and bottom edge
// are computed at the position one past the block, which matters to position-dependent filters).
inline void expectWorkedValues(const cFilterDefinition& def,
                               std::initializer_list<cWorkedCase> cases) {
    for (const cWorkedCase& c : cases) {
        auto source = flatBlock(3, 3, c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(pixelAt(*runFilter(def.process, c.values, *source), 1, 1), c.expected)
            << def.name << ": " << c.what;
    }
}

// For a result that depends on the blurred copy alone: at every pixel of a gradient it is the
// filter's result on one pixel of the blurred colour there (a single pixel blurs to itself at
// radii whose window keeps flat areas, checked first).
inline void expectResultFollowsBlur(const cFilterDefinition& def, const cFilterValues& values,
                                    float radius) {
    auto probe = flatBlock(1, 1, 1000, 1000, 1000);
    ASSERT_EQ(pixelAt(*blurredCopy(*probe, radius), 0, 0), (std::array<int, 3>{1000, 1000, 1000}))
        << "radius " << radius << " drops flat areas";
    auto source = gradientBlock(9, 7);
    auto blurred = blurredCopy(*source, radius);
    auto result = runFilter(def.process, values, *source);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(pixelAt(*result, i, j),
                      singlePixelResult(def, values, pixelAt(*blurred, i, j)))
                << def.name << " at " << i << "," << j;
}

// For a result made pixel by pixel from the source and its blurred copy: every pixel of a
// gradient against ref(source pixel, blurred pixel), clamped as the filters clamp.
template <class Ref>
void expectPointwiseReference(const cFilterDefinition& def, const cFilterValues& values,
                              float radius, Ref ref) {
    auto source = gradientBlock(9, 7);
    auto blurred = blurredCopy(*source, radius);
    auto result = runFilter(def.process, values, *source);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i) {
            const auto s = pixelAt(*source, i, j), b = pixelAt(*blurred, i, j);
            std::array<int, 3> expected = ref(cRGB{s[0], s[1], s[2]}, cRGB{b[0], b[1], b[2]});
            for (int& v : expected) v = clampWorking(v);
            EXPECT_EQ(pixelAt(*result, i, j), expected) << def.name << " at " << i << "," << j;
        }
}
