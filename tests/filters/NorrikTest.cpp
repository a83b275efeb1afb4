#include "filters/norrik/Norrik.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues norrik(int brightness, int saturation, int style) {
    return withParams(kNorrikDefinition, {{0, brightness}, {1, saturation}, {5, style}});
}

TEST_F(FilterTest, NorrikWorkedValues) {
    expectWorkedValues(
        kNorrikDefinition,
        {
            // (1000, 1300, 600): t = (1000 + 2600 + 600) / 4 = 1050; L = 1000; saturation 100.
            {"style 0", {1000, 1300, 600}, norrik(50, 100, 0), {950, 1250, 550}},
            // o1 = L + (b - t) = 550, o2 = L + (o1 - t) = 500
            {"style 1", {1000, 1300, 600}, norrik(50, 100, 1), {950, 550, 500}},
            // o2 = L + (t - b) = 1450
            {"style 2", {1000, 1300, 600}, norrik(50, 100, 2), {950, 1250, 1450}},
            // o0 = L + (g - t) = 1250, o1 = L + (o0 - t) = 1200, o2 = 1450
            {"style 3", {1000, 1300, 600}, norrik(50, 100, 3), {1250, 1200, 1450}},
            // o0 = L + (b - t) = 550, o1 = L + (t - o0) = 1500, o2 = L + (o1 - t) = 1450
            {"style 4", {1000, 1300, 600}, norrik(50, 100, 4), {550, 1500, 1450}},
            // o0 = L + (t - r) = 1050, o1 = 550, o2 = 500
            {"style 5", {1000, 1300, 600}, norrik(50, 100, 5), {1050, 550, 500}},
            {"unknown style as 5", {1000, 1300, 600}, norrik(50, 100, 8), {1050, 550, 500}},
            // saturation 33: D(-50) = -1650/100 = -16 (floor would give -17), D(250) = 82,
            // D(-450) = -14850/100 = -148 (floor -149)
            {"truncating division", {1000, 1300, 600}, norrik(50, 33, 0), {984, 1082, 852}},
            // (1000, 700, 1400): t = 950, L = 2000: o0 = 2000 + 450 = 2450 (written 2047);
            // o1 = 2000 + (950 - 2450) = 500 (903 from the clamped value); o2 = 2000 - 450
            {"later results use unclamped ones",
             {1000, 700, 1400},
             norrik(100, 100, 4),
             {2047, 500, 1550}},
            // grey 600: style 1 o2 = L + (o1 - t) = 1000 + (1000 - 600)
            {"grey collapses to L", {600, 600, 600}, norrik(50, 100, 0), {1000, 1000, 1000}},
            {"grey in style 1", {600, 600, 600}, norrik(50, 100, 1), {1000, 1000, 1400}},
            {"saturation 0 is flat L", {1000, 1300, 600}, norrik(30, 0, 3), {600, 600, 600}},
            // t = 1050, saturation 200: o0 = 2000 - 100, o1 = 2000 + 500, o2 = 2000 - 900
            {"brightness 100 clips", {1000, 1300, 600}, norrik(100, 200, 0), {1900, 2047, 1100}},
        });
}

} // namespace
