// The five Istren plug-ins through the host program: their own IDs and defaults, and the grain
// that the host's clock seeds: monochrome, within its bounds, reproducible at a fixed time.
#include "PluginRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Member {
    const char* name;
    const char* storedId;
    int defaultColour, defaultGrain;
};

const Member kMembers[] = {{"Istren", "447q", 20, 20},
                           {"Yorvan", "647q", 50, 30},
                           {"Arkolin", "847q", 50, 30},
                           {"Bevrast", "547q", 50, 30},
                           {"Jaskel", "747q", 50, 30}};

// Host grey 16384 is 1024 on the working scale: s = t = 128, m = L = 64, and at colour 0 every
// member gives 8 * (90 * 64 / 45) = 1024 before the grain.
constexpr uint32_t kGrey = 16384;
constexpr int kWithoutGrain = 1024;

host::Image flatGrey(int width, int height) {
    host::Image image;
    image.allocate(width, height, hostapi::kModeRGB16, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) image.setSample(x, y, c, kGrey);
    return image;
}

std::string colourlessBlob(const Member& m, int grain) {
    return parameterBlob(m.storedId, sixteenValues({0, 30, 30, grain}, 0, 0));
}

TEST(IstrenFamilyRun, RecordsItsOwnIdAndDefaults) {
    const host::Image in = flatGrey(24, 16);
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        EXPECT_EQ(run.recorded(in, {}),
                  parameterBlob(m.storedId,
                                sixteenValues({m.defaultColour, 30, 30, m.defaultGrain}, 0, 0)))
            << m.name;
    }
}

// Grain 0 gives n in [-32, -2], grain 100 in [-208, 222]; one n serves the three channels.
TEST(IstrenFamilyRun, GrainIsMonochromeAndWithinItsBounds) {
    struct Case {
        int grain, low, high;
    } cases[] = {{0, -32, -2}, {100, -208, 222}};
    const host::Image in = flatGrey(64, 64);
    for (const Member& m : kMembers)
        for (const Case& c : cases) {
            PluginRun run(m.name);
            const host::Image out = run.apply(in, {"--params", colourlessBlob(m, c.grain)});
            ASSERT_EQ(out.width, in.width) << m.name;
            std::vector<int> grain;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    const uint32_t r = out.sample(x, y, 0);
                    const int n = int(r >> 4) - kWithoutGrain;
                    EXPECT_TRUE(out.sample(x, y, 1) == r && out.sample(x, y, 2) == r &&
                                r % 16 == 0 && n >= c.low && n <= c.high)
                        << m.name << " grain " << c.grain << " at " << x << "," << y << ": " << r
                        << " " << out.sample(x, y, 1) << " " << out.sample(x, y, 2);
                    grain.push_back(n);
                }
            const auto [lo, hi] = std::minmax_element(grain.begin(), grain.end());
            EXPECT_LT(*lo, *hi) << m.name << " grain " << c.grain << ": the grain never vanishes";
        }
}

// The host reseeds the generator from its clock at every call: a fixed time gives the same
// grain, another time another grain.
TEST(IstrenFamilyRun, FixedTimeReproducesTheGrain) {
    const host::Image in = flatGrey(64, 64);
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        auto render = [&](const char* seconds) {
            return run.applyAt(seconds, in, {"--params", colourlessBlob(m, 50)}).pixels;
        };
        const auto first = render("1000");
        EXPECT_EQ(render("1000"), first) << m.name;
        EXPECT_NE(render("1001"), first) << m.name;
    }
}

} // namespace
