// Cendry, Dorvik, Eskal, Norrik, Ilvast, Lomber, Pellor and Kolvenn through the host program:
// replayed values limited to their controls, Pellor's grain and its centre on the selection, and
// blurred neighbourhoods that join across the tiles.
#include "PluginRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

host::Image flat(int width, int height, uint32_t value) {
    host::Image image;
    image.allocate(width, height, hostapi::kModeRGB8, 0);
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(value));
    return image;
}

struct Replay {
    const char* plugin;
    const char* storedId;
    std::vector<int> played, limited;
};

// A blob's values reach the sliders limited to their range; values without a control, and a
// pop-up choice beyond the entries (the algorithms give it a row of their own), stay as played.
TEST(BlurEffectsRun, ReplayedValuesAreLimitedToTheirControls) {
    const Replay cases[] = {
        {"Cendry", "357q", savedValues({150, -3, 101, 33, 1, 7}, -1, 130),
         savedValues({100, 0, 100, 33, 1, 7}, 0, 100)},
        {"Dorvik", "427q", savedValues({-5, 300, 9, 9, 9, -2}, 0, 0),
         savedValues({0, 100, 9, 9, 9, -2}, 0, 0)},
        {"Eskal", "837q", savedValues({120, 0, 5, 5, 5, 9}, 40, 0),
         savedValues({100, 0, 5, 5, 5, 9}, 40, 0)},
        // The saturation slider has 201 positions.
        {"Norrik", "467q", savedValues({50, 150, 0, 66, 5, 3}, 0, 0),
         savedValues({50, 150, 0, 66, 5, 3}, 0, 0)},
        {"Norrik", "467q", savedValues({101, 250, 0, 66, 5, 0}, 0, 0),
         savedValues({100, 200, 0, 66, 5, 0}, 0, 0)},
        {"Ilvast", "577q", savedValues({50, -20, 0, 0, 0, 3}, 0, 0),
         savedValues({50, 0, 0, 0, 0, 3}, 0, 0)},
        {"Lomber", "477q", savedValues({101, 0, 5, 5, 5, 6}, 0, 0),
         savedValues({100, 0, 5, 5, 5, 6}, 0, 0)},
        // params[3] inverts the red term: no control, kept.
        {"Pellor", "737q", savedValues({50, 40, 200, 1, 0, 1}, 0, 0),
         savedValues({50, 40, 100, 1, 0, 1}, 0, 0)},
        // 16 values; a contrast of -1 would make the step width 0.
        {"Kolvenn", "077q", savedValues({-10, 50, -1, 0, 0}, 0, 0),
         savedValues({0, 50, 0, 0, 0}, 0, 0)},
    };
    const FixedTime clock("1000");
    const host::Image in = hosttest::patternImage(hostapi::kModeRGB8, 48, 32);
    for (const Replay& c : cases) {
        PluginRun run(c.plugin);
        const std::string played = parameterBlob(c.storedId, c.played);
        const std::string limited = parameterBlob(c.storedId, c.limited);
        EXPECT_EQ(run.recorded(in, {"--params", played}), limited) << c.plugin;
        // Limited before the pixels are filtered.
        EXPECT_EQ(run.apply(in, {"--params", played}).pixels,
                  run.apply(in, {"--params", limited}).pixels)
            << c.plugin;
    }
}

// Pellor's grain comes from the generator the host reseeds from the clock at every call: a fixed
// clock reproduces it, another clock changes it, and a centre size of 0 has no grain at all.
TEST(BlurEffectsRun, PellorGrainFollowsTheClock) {
    struct Case {
        int centre;
        const char *first, *second;
        bool same;
    } cases[] = {
        {100, "1000", "1000", true},
        {100, "1000", "2000", false},
        {0, "1000", "2000", true},
    };
    // Samples of every level: the grain shows where the intensity stays below its limit.
    const host::Image in = hosttest::patternImage(hostapi::kModeRGB8, 64, 48);
    for (const Case& c : cases) {
        PluginRun run("Pellor");
        const std::vector<std::string> options = {
            "--params", parameterBlob("737q", savedValues({50, 40, c.centre, 0, 0, 0}, 0, 0))};
        const host::Image first = run.applyAt(c.first, in, options);
        const host::Image second = run.applyAt(c.second, in, options);
        ASSERT_FALSE(first.pixels.empty());
        EXPECT_EQ(first.pixels == second.pixels, c.same)
            << "centre " << c.centre << ", clocks " << c.first << " and " << c.second;
    }
}

// The radial term is centred on the filter rectangle the host reports, not on the image: over a
// selection 0,0,1000,600 of a 1200 x 800 image the four points 100 pixels from (500, 300) look
// alike (up to the grain), while the image's centre (600, 400) is 100 pixels from two of them and
// 224 from the others.
TEST(BlurEffectsRun, PellorCentresOnTheSelection) {
    const host::Image in = flat(1200, 800, 60);
    PluginRun run("Pellor");
    const host::Image out = run.apply(in, {"--rect", "0,0,1000,600"});
    ASSERT_EQ(out.width, 1200);
    const int points[][2] = {{400, 300}, {600, 300}, {500, 200}, {500, 400}};
    for (const auto& p : points)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(out.sample(p[0], p[1], c)), int(out.sample(400, 300, c)), 1)
                << p[0] << "," << p[1] << " channel " << c;
    // Nearer the centre the colour is another.
    EXPECT_GT(std::abs(int(out.sample(500, 300, 0)) - int(out.sample(400, 300, 0))), 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out.sample(1100, 700, c), 60u) << "outside, " << c;
}

// Tiles of 700 read 100 pixels beyond their edges; at each filter's widest reach (blur and
// displacement) an image that repeats every 40 pixels gives a result that repeats too, across
// the tiles' joins.
TEST(BlurEffectsRun, TilesJoinWithoutSeamsAtTheWidestReach) {
    struct Case {
        const char* plugin;
        std::string blob;
    } cases[] = {
        {"Cendry", parameterBlob("357q", savedValues({70, 80, 100, 33, 1, 0}, 25, 25))},
        {"Dorvik", parameterBlob("427q", savedValues({100, 100, 0, 0, 0, 2}, 0, 0))},
        {"Ilvast", parameterBlob("577q", savedValues({50, 100, 0, 0, 0, 3}, 0, 0))},
        {"Lomber", parameterBlob("477q", savedValues({100, 0, 5, 5, 5, 0}, 0, 0))},
        {"Pellor", parameterBlob("737q", savedValues({50, 100, 0, 0, 0, 0}, 0, 0))},
        {"Kolvenn", parameterBlob("077q", savedValues({50, 100, 50, 0, 0}, 0, 0))},
    };
    const host::Image in = repeatingPattern(1500, 900, 40);
    for (const Case& c : cases) {
        PluginRun run(c.plugin);
        const host::Image out = run.apply(in, {"--params", c.blob});
        ASSERT_EQ(out.width, in.width) << c.plugin;
        EXPECT_EQ(repeatBreaks(out, 40, 120), 0) << c.plugin;
    }
}

} // namespace
