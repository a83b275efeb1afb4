/*
 * Tests the drawing of the thumbnails for a filter's pop-up choices. A fixture filter paints its
 * own parameter values as a flat colour, so a single pixel of a finished thumbnail tells which
 * parameters, choice and scale the drawing code passed to it. The remaining checks cover the
 * number of entries, the frame of the pressed look and the refusal of a photograph that is too
 * small.
 */
#include "resources/tools/PopUpArt.h"
#include "filters/common/FilterPixels.h"
#include "resources/tools/SkinStyle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Paints every pixel from the values it is given: red from params[0], green from the pop-up
// choice params[5], blue from the scale; each a multiple of 8, so that it survives the 8-bit
// round trip exactly.
void paintValues(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    forEachDataPixelInclusive(source, destination, [&](int, int, const cRGB&, int out[3]) {
        out[0] = 8 * v.params[0];
        out[1] = 8 * 60 * v.params[5];
        out[2] = 8 * v.scalePercent;
    });
}

cFilterDefinition withControls(std::array<cControlSpec, 6> controls, int count) {
    cFilterDefinition d{"Fixture", {}, controls, count, paintValues};
    // The 20 in params[0] shows up as red and proves that the defaults reach the filter; params[5]
    // stays 0 here, so a green value must come from the choice.
    d.defaults.params = {20, 0, 0, 0, 0, 0};
    return d;
}

// The pop-up's 5 is the index of its parameter and its 3 the number of entries.
const cFilterDefinition kThreeEntries =
    withControls({{{cControlKind::slider, 0, 101, 0}, {cControlKind::popUp, 5, 0, 3}}}, 2);
const cFilterDefinition kSlidersOnly =
    withControls({{{cControlKind::slider, 0, 101, 0}, {cControlKind::slider, 1, 101, 0}}}, 2);
// A pop-up listed beyond the control count is not one of the filter's controls.
const cFilterDefinition kPopUpNotCounted =
    withControls({{{cControlKind::slider, 0, 101, 0}, {cControlKind::popUp, 5, 0, 3}}}, 1);

// Read once and shared by the tests. The path climbs from this source file through tests/resources
// and tests to the project's root, so moving the file to another depth breaks it.
const platform::PngImage& samplePhoto() {
    static const platform::PngImage photo = [] {
        const std::filesystem::path root =
            std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
        platform::PngImage image;
        std::string error;
        EXPECT_TRUE(
            platform::readPng((root / "resources/samples/coffee.png").string(), image, error))
            << error;
        return image;
    }();
    return photo;
}

// Rounds instead of truncating, because a float such as 20/255 times 255 may land just below 20.
std::array<int, 3> rgbAt(const Canvas& c, int x, int y) {
    const Color& p = c.at(x, y);
    return {int(std::lround(p.r * 255)), int(std::lround(p.g * 255)), int(std::lround(p.b * 255))};
}

std::array<int, 3> rgbOf(const Color& c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

TEST(PopUpArt, EntriesComeFromThePopUpControlOfTheDefinition) {
    EXPECT_EQ(popUpEntries(kThreeEntries), 3);
    EXPECT_EQ(popUpEntries(kSlidersOnly), 0);
    EXPECT_EQ(popUpEntries(kPopUpNotCounted), 0);
    EXPECT_TRUE(drawThumbnails(kSlidersOnly, samplePhoto()).empty());
}

TEST(PopUpArt, EntryKShowsChoiceKMinusOneWithTheOtherDefaultsAtTheThumbnailScale) {
    const std::vector<Thumbnail> drawn = drawThumbnails(kThreeEntries, samplePhoto());
    ASSERT_EQ(drawn.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        for (const Canvas* c : {&drawn[std::size_t(k)].up, &drawn[std::size_t(k)].down}) {
            ASSERT_EQ(c->width(), kThumbnailWidth);
            // The point lies away from the edges, so the frame of the pressed look does not hide
            // the colour. For k = 2 the filter paints green 8 * 60 * 2 = 960, which is 120 in 8
            // bits.
            ASSERT_EQ(c->height(), kThumbnailHeight);
            // Red: the default of params[0]; green: the choice; blue: a third of full scale.
            EXPECT_EQ(rgbAt(*c, 40, 9), (std::array<int, 3>{20, 60 * k, 33}));
        }
    }
}

TEST(PopUpArt, ThePressedLookIsFramedInTheAccentColour) {
    const Thumbnail t = drawThumbnails(kThreeEntries, samplePhoto())[1];
    // The checks at 0, 1 and at two pixels from the far corner require a frame at least two pixels
    // thick.
    EXPECT_EQ(rgbAt(t.down, 0, 0), rgbOf(skin::kAccent));
    EXPECT_EQ(rgbAt(t.down, 1, 1), rgbOf(skin::kAccent));
    EXPECT_EQ(rgbAt(t.down, kThumbnailWidth - 2, kThumbnailHeight - 2), rgbOf(skin::kAccent));
    EXPECT_NE(rgbAt(t.up, 0, 0), rgbOf(skin::kAccent));
    // Entry 1 is the second choice, hence green 60; one pixel in, the normal look already shows
    // the picture.
    EXPECT_EQ(rgbAt(t.up, 1, 1), (std::array<int, 3>{20, 60, 33}));
}

TEST(PopUpArt, APhotographTooSmallForTheBandIsRefused) {
    platform::PngImage small;
    small.allocate(120, 80, 3, 8);
    EXPECT_THROW(drawThumbnails(kThreeEntries, small), std::runtime_error);
}

} // namespace
