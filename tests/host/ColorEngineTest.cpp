#include "HostTestSupport.h"

#include "host/ColorEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace hosttest;

namespace {

constexpr int16_t RGB = hostapi::kSpaceRGB, CMYK = hostapi::kSpaceCMYK, LAB = hostapi::kSpaceLab,
                  GRAY = hostapi::kSpaceGray;

} // namespace

TEST(ColorEngine, ConvertsKnownColoursBetweenSpaces) {
    struct Case {
        int16_t from, to;
        int16_t in[4];
        int16_t expected[4];
        int tolerance;
    } cases[] = {
        {RGB, CMYK, {255, 255, 255}, {0, 0, 0, 0}, 1},
        {RGB, CMYK, {0, 0, 0}, {0, 0, 0, 255}, 1},
        {RGB, CMYK, {255, 0, 0}, {0, 255, 255, 0}, 3},
        {CMYK, RGB, {0, 0, 0, 0}, {255, 255, 255}, 1},
        {CMYK, RGB, {0, 0, 0, 255}, {0, 0, 0}, 1},
        {RGB, LAB, {255, 255, 255}, {255, 128, 128}, 1},
        {RGB, LAB, {0, 0, 0}, {0, 128, 128}, 1},
        {LAB, RGB, {255, 128, 128}, {255, 255, 255}, 1},
        {GRAY, RGB, {0}, {0, 0, 0}, 1},
        {GRAY, RGB, {128}, {128, 128, 128}, 1},
        {GRAY, RGB, {200}, {200, 200, 200}, 1},
        {RGB, GRAY, {64, 64, 64}, {64}, 1},
        {RGB, GRAY, {255, 255, 255}, {255}, 1},
        {RGB, RGB, {1, 2, 3}, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " (" << c.in[0] << ","
                                        << c.in[1] << "," << c.in[2] << "," << c.in[3] << ")");
        int16_t v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ASSERT_TRUE(host::ColorEngine::shared().convertColor(c.from, c.to, v));
        const int channels = c.to == GRAY ? 1 : c.to == CMYK ? 4 : 3;
        for (int k = 0; k < channels; ++k)
            EXPECT_LE(std::abs(v[k] - c.expected[k]), c.tolerance) << k;
    }
}

TEST(ColorEngine, AnswersStayInByteRangeAndOtherSpacesAreRefused) {
    host::ColorEngine& engine = host::ColorEngine::shared();
    int16_t wild[4] = {300, -5, 1000, 77};
    ASSERT_TRUE(engine.convertColor(RGB, LAB, wild));
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(wild[k], 0);
        EXPECT_LE(wild[k], 255);
    }
    for (int16_t space :
         {hostapi::kSpaceHSB, hostapi::kSpaceHSL, hostapi::kSpaceChosen, int16_t(9)}) {
        int16_t v[4] = {1, 2, 3, 4};
        EXPECT_FALSE(engine.convertColor(space, RGB, v));
        EXPECT_FALSE(engine.convertColor(RGB, space, v));
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[3], 4);
    }
}

TEST(ColorEngine, ImageConversionRescalesDepthAndCarriesExtraPlanes) {
    std::string error;
    const host::Image rgb8 = patternImage(hostapi::kModeRGB8, 5, 4, 1);
    host::Image rgb16;
    ASSERT_TRUE(host::ColorEngine::shared().convertImage(rgb8, hostapi::kModeRGB16, rgb16, error));
    EXPECT_EQ(rgb16.planes, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(rgb16.sample(x, y, p), host::from8To16(rgb8.sample(x, y, p)));

    // The same colour through the image path and through colour services.
    host::Image cmyk;
    ASSERT_TRUE(host::ColorEngine::shared().convertImage(rgb8, hostapi::kModeCMYK8, cmyk, error));
    for (int32_t x = 0; x < 5; ++x) {
        int16_t v[4] = {int16_t(rgb8.sample(x, 1, 0)), int16_t(rgb8.sample(x, 1, 1)),
                        int16_t(rgb8.sample(x, 1, 2)), 0};
        ASSERT_TRUE(host::ColorEngine::shared().convertColor(RGB, CMYK, v));
        for (int k = 0; k < 4; ++k) EXPECT_EQ(cmyk.sample(x, 1, k), uint32_t(v[k]));
        EXPECT_EQ(cmyk.sample(x, 1, 4), rgb8.sample(x, 1, 3));
    }

    // A neutral 16-bit Lab colour (a and b at 16384) is gray in RGB.
    host::Image lab;
    ASSERT_TRUE(lab.allocate(1, 1, hostapi::kModeLab16, 0));
    lab.setSample(0, 0, 0, 16384);
    lab.setSample(0, 0, 1, 16384);
    lab.setSample(0, 0, 2, 16384);
    host::Image back;
    ASSERT_TRUE(host::ColorEngine::shared().convertImage(lab, hostapi::kModeRGB16, back, error));
    EXPECT_LE(std::abs(int(back.sample(0, 0, 0)) - int(back.sample(0, 0, 1))), 64);
    EXPECT_LE(std::abs(int(back.sample(0, 0, 2)) - int(back.sample(0, 0, 1))), 64);
}
