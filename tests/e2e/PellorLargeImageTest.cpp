// Pellor over a 30000 x 20000 grey image, the largest its radial term must handle. The run takes
// minutes: the test is disabled in the test program and registered under the label "slow".
#include "PluginRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// The squared distance 15 * (dx^2 + dy^2) passes 2^31 beyond about 11966 pixels from the centre
// (15000, 10000), at the corners 4875000000. From about 8222 pixels on the radial term stays at
// its limit 2550, and with a grey of 100 (d = 100) at centre size 100 the intensity is 255
// whatever the grain, so every edge pixel gets int(sin(255 / 130 + 1) * 205) = 36 at colour 100
// (p = 130); a grey image keeps the red channel. A distance that wrapped would give the corners
// an intensity near 228, hence 78. The centre, with intensity 99.1 to 99.5, gets 201.
TEST(PellorLargeImage, DISABLED_EdgesOf30000By20000KeepTheirDistance) {
    constexpr int kWidth = 30000, kHeight = 20000;
    PluginRun run("Pellor");
    host::Image out;
    {
        host::Image in;
        ASSERT_TRUE(in.allocate(kWidth, kHeight, hostapi::kModeGray8, 0));
        std::fill(in.pixels.begin(), in.pixels.end(), uint8_t(100));
        out = run.apply(
            in, {"--params", parameterBlob("737q", savedValues({100, 40, 100, 0, 0, 0}, 0, 0))});
    }
    ASSERT_EQ(out.width, kWidth);
    ASSERT_EQ(out.height, kHeight);

    int mismatches = 0;
    for (int x = 0; x < kWidth; ++x)
        mismatches += (out.sample(x, 0, 0) != 36) + (out.sample(x, kHeight - 1, 0) != 36);
    for (int y = 0; y < kHeight; ++y)
        mismatches += (out.sample(0, y, 0) != 36) + (out.sample(kWidth - 1, y, 0) != 36);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(out.sample(5000, 10000, 0), 36u);
    EXPECT_EQ(out.sample(15000, 10000, 0), 201u);
}

} // namespace
