// The five Holvane plug-ins through the host program: their own IDs and defaults, recorded values
// replayed and limited, and tiles that join without seams at the widest blur.
#include "PluginRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Member {
    const char* name;
    const char* storedId;
    int defaultBlur;
};

const Member kMembers[] = {{"Holvane", "937q", 40},
                           {"Corlith", "347q", 50},
                           {"Dravel", "147q", 50},
                           {"Emberth", "047q", 50},
                           {"Fennor", "247q", 50}};

// Smooth gradients with some texture, in 16-bit RGB.
host::Image picture(int width, int height) {
    host::Image image;
    image.allocate(width, height, hostapi::kModeRGB16, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            image.setSample(x, y, 0, uint32_t(x * 32768 / width));
            image.setSample(x, y, 1, uint32_t(y * 32768 / height));
            image.setSample(x, y, 2, uint32_t((x * 7 + y * 13) % 64 * 500));
        }
    return image;
}

TEST(HolvaneFamilyRun, RecordsItsOwnIdAndDefaults) {
    const host::Image in = picture(24, 16);
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        EXPECT_EQ(run.recorded(in, {}),
                  parameterBlob(m.storedId, sixteenValues({60, 40, 40, m.defaultBlur}, 20, 0)))
            << m.name;
    }
}

// A replayed blob sets the pixels; a value beyond a slider's range is limited before it filters.
TEST(HolvaneFamilyRun, ReplayedValuesAreLimitedToTheSliders) {
    const host::Image in = picture(48, 32);
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        const std::string wild =
            parameterBlob(m.storedId, sixteenValues({-40, 70, 250, 130}, 35, 140));
        const std::string limited =
            parameterBlob(m.storedId, sixteenValues({0, 70, 100, 100}, 35, 100));
        EXPECT_EQ(run.recorded(in, {"--params", wild}), limited) << m.name;
        const host::Image fromWild = run.apply(in, {"--params", wild});
        EXPECT_EQ(run.apply(in, {"--params", limited}).pixels, fromWild.pixels) << m.name;
        EXPECT_NE(run.apply(in, {}).pixels, fromWild.pixels) << m.name;
    }
}

// Blur 100 gives radius 28: three passes reach 84 pixels, less than the 100 that a tile reads
// beyond the part it keeps. An image that repeats every 40 pixels must give a result that repeats
// too, across the tiles' joins.
TEST(HolvaneFamilyRun, TilesJoinWithoutSeamsAtTheWidestBlur) {
    constexpr int kPeriod = 40, kWidth = 1500, kHeight = 900, kEdge = 120;
    const host::Image in = repeatingPattern(kWidth, kHeight, kPeriod);
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        const host::Image out = run.apply(
            in, {"--params", parameterBlob(m.storedId, sixteenValues({60, 40, 40, 100}, 20, 0))});
        ASSERT_EQ(out.width, kWidth) << m.name;
        EXPECT_EQ(repeatBreaks(out, kPeriod, kEdge), 0) << m.name;
    }
}

} // namespace
