#include "filters/varnet/Varnet.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

namespace {

using VarnetTest = FilterTest;
using Pixel = std::array<int, 3>;

Pixel run(const cFilterDefinition& filter, const Pixel& in, int strength, int method) {
    cFilterValues v = filter.defaults;
    v.params[0] = strength;
    v.params[5] = method;
    return singlePixelResult(filter, v, in);
}

TEST_F(VarnetTest, WorkedValues) {
    struct Case {
        const cFilterDefinition& filter;
        Pixel in;
        int strength, method;
        Pixel expected;
    } cases[] = {
        // (800, 1200, 600) at 50: mean 866; Ulmera o = (150 - 90) / 2 = 30, t = 364,
        // u = ((600 * 364 / 100) * 50) / 120 = 910, capped at 300.
        {kUlmeraDefinition, {800, 1200, 600}, 50, 0, {1100, 1050, 600}},
        {kUlmeraDefinition, {800, 1200, 600}, 50, 1, {1100, 900, 450}},
        {kUlmeraDefinition, {800, 1200, 600}, 50, 2, {1100, 1200, 600}},
        {kUlmeraDefinition, {800, 1200, 600}, 50, 3, {1250, 1200, 600}},
        {kUlmeraDefinition, {800, 1200, 600}, 50, 4, {800, 1200, 600}},
        // Varnet o = 50 - 30 = 20, t = 354, u = 885 capped at 300.
        {kVarnetDefinition, {800, 1200, 600}, 50, 0, {950, 1275, 300}},
        {kVarnetDefinition, {800, 1200, 600}, 50, 1, {1000, 1350, 600}},
        {kVarnetDefinition, {800, 1200, 600}, 50, 2, {875, 1350, 525}},
        {kVarnetDefinition, {800, 1200, 600}, 50, 3, {800, 1200, 600}},
        {kVarnetDefinition, {800, 1200, 600}, 50, -1, {800, 1200, 600}},
        // Below the cap: (1000, 1100, 1000), mean 1033. Ulmera t = 97, u = (97 * 50) / 120 = 40;
        // Varnet t = 87, u = 36: R + 18, G + 9, B - 36.
        {kUlmeraDefinition, {1000, 1100, 1000}, 50, 0, {1040, 1080, 1000}},
        {kVarnetDefinition, {1000, 1100, 1000}, 50, 0, {1018, 1109, 964}},
        // Blue above green: (600, 1000, 1400), t = 30, u = ((-400 * 30 / 100) * 50) / 120 = -50.
        {kUlmeraDefinition, {600, 1000, 1400}, 50, 1, {550, 1050, 1425}},
        // Strength 100: the cap is 600 before the method's factor; Ulmera 3: R + 900.
        {kUlmeraDefinition, {800, 1200, 600}, 100, 3, {1700, 1200, 600}},
        {kVarnetDefinition, {800, 1200, 600}, 100, 0, {1100, 1350, 0}},
        {kUlmeraDefinition, {1900, 2000, 100}, 100, 3, {2047, 2000, 100}},
        // The offset truncates toward zero: at 25, o = -15 / 2 = -7; G - mean = 1200 - 1192 = 8
        // gives t = 1 and u = ((871 * 1 / 100) * 25) / 120 = 1.
        {kUlmeraDefinition, {2047, 1200, 329}, 25, 1, {2047, 1199, 329}},
        // Green well below the grey: t = 20 + 900 - 1000 < 0 counts as 0.
        {kVarnetDefinition, {1500, 900, 600}, 50, 0, {1500, 900, 600}},
        // Neutral: G = B gives u = 0.
        {kUlmeraDefinition, {300, 1500, 1500}, 100, 3, {300, 1500, 1500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.filter, c.in, c.strength, c.method), c.expected)
            << c.filter.name << " " << c.in[0] << "," << c.in[1] << "," << c.in[2] << " at "
            << c.strength << " method " << c.method;
}

TEST_F(VarnetTest, StrengthZeroLeavesTheImageInEveryMethod) {
    auto src = workingBlock(
        4, 3, [](int x, int y, int c) { return (x * 517 + y * 311 + c * 901) % 2048; });
    for (const cFilterDefinition* f : {&kUlmeraDefinition, &kVarnetDefinition})
        for (int method = 0; method < 4; ++method) {
            cFilterValues v = f->defaults;
            v.params[0] = 0;
            v.params[5] = method;
            auto out = runFilter(f->process, v, *src);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(pixelAt(*out, x, y), pixelAt(*src, x, y))
                        << f->name << " method " << method << " at " << x << "," << y;
        }
}

} // namespace
