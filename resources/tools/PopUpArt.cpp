#include "resources/tools/PopUpArt.h"

#include "resources/tools/FilterRun.h"
#include "resources/tools/Picture.h"
#include "resources/tools/SkinStyle.h"

#include <stdexcept>

namespace {

// The filter sees the whole photograph at a third of its size, with its blur radii scaled to
// match, so that each thumbnail shows the style as it looks on the full image.
constexpr int kReduction = 3;
constexpr int kScalePercent = 100 / kReduction;
// The band shown, in the reduced photograph: twice the thumbnail's size, across the cup's rim and
// the wooden table of the sample, then halved once more for smooth edges.
constexpr int kBandX = 13, kBandY = 12, kOversampling = 2;
constexpr unsigned kSeed = 1;

Canvas toCanvas(const platform::PngImage& rgb8) {
    Canvas c(int(rgb8.width), int(rgb8.height));
    for (uint32_t y = 0; y < rgb8.height; ++y)
        for (uint32_t x = 0; x < rgb8.width; ++x)
            c.at(int(x), int(y)) =
                Color{rgb8.sample(x, y, 0) / 255.0f, rgb8.sample(x, y, 1) / 255.0f,
                      rgb8.sample(x, y, 2) / 255.0f, 1};
    return c;
}

void frame(Canvas& c, int width, const Color& color) {
    const int w = c.width(), h = c.height();
    c.fillRect(0, 0, w, width, solid(color));
    c.fillRect(0, h - width, w, h, solid(color));
    c.fillRect(0, 0, width, h, solid(color));
    c.fillRect(w - width, 0, w, h, solid(color));
}

} // namespace

int popUpEntries(const cFilterDefinition& definition) {
    for (int i = 0; i < definition.controlCount && i < int(definition.controls.size()); ++i)
        if (definition.controls[std::size_t(i)].kind == cControlKind::popUp)
            return definition.controls[std::size_t(i)].entries;
    return 0;
}

std::vector<Thumbnail> drawThumbnails(const cFilterDefinition& definition,
                                      const platform::PngImage& sample) {
    const platform::PngImage photo = picture::reduce(picture::toRgb8(sample), kReduction);
    std::vector<Thumbnail> out;
    for (int k = 1; k <= popUpEntries(definition); ++k) {
        cFilterValues values = definition.defaults;
        values.params[5] = k - 1;
        values.scalePercent = kScalePercent;
        const platform::PngImage filtered = runFilter(definition, values, photo, kSeed);
        const platform::PngImage band =
            picture::reduce(picture::crop(filtered, kBandX, kBandY, kThumbnailWidth * kOversampling,
                                          kThumbnailHeight * kOversampling),
                            kOversampling);
        Thumbnail t{toCanvas(band), toCanvas(band)};
        frame(t.up, 1, skin::kInk);
        frame(t.down, 2, skin::kAccent);
        out.push_back(std::move(t));
    }
    return out;
}
