/*
 * Counts a 16-bit RGB sample into 256 bins, colours the bins at both ends by zone and turns the
 * zone counts into per-mille shares. Work is done on demand: a getter of the adapter asks the
 * action whether anything changed, and only then are the arrays emptied and the sample rendered
 * again. The counting adds to what the arrays hold, so they must be cleared before each run.
 */
#include "dialog/HistogramStatistics.h"

#include "dialog/PreviewRenderAction.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "kernel/PixelLoop.h"
#include "kernel/RGB16PixelBlock.h"

#include <algorithm>

namespace {

// The zone a bin falls in, by the first rule that applies, and its colour.
struct cZone {
    int cHistogramStatistics::*sum;
    int red, green, blue;
};

// The order of the tests matters: bin 249 fails the first and passes the second, so each later
// limit only sees what the earlier ones left. Bins 11 to 246 belong to no zone.
const cZone* zoneOf(int bin) {
    static const cZone specular{&cHistogramStatistics::specular, 240, 0, 0};
    static const cZone highlight{&cHistogramStatistics::highlightDetail, 23, 83, 204};
    static const cZone black{&cHistogramStatistics::pureBlack, 56, 146, 25};
    static const cZone shadow{&cHistogramStatistics::shadowDetail, 248, 186, 16};
    if (bin >= 252) return &specular;
    if (bin >= 247) return &highlight;
    if (bin < 4) return &black;
    if (bin <= 10) return &shadow;
    return nullptr;
}

} // namespace

void cHistogramComponent::clear() {
    bins_.fill(0);
    red_.fill(0);
    green_.fill(0);
    blue_.fill(0);
}

void cHistogramStatistics::process(cPixelBlock* source, cPixelBlock*) {
    if (source == nullptr || source->data == nullptr || source->scale < 1) return;
    forEachActivePixel(*source, [this](const cPixelCursor& p) {
        // Eight steps of the sample make one bin: 80 falls in bin 10, and 2048 or more is held at
        // bin 255.
        for (int c = 0; c < 3; ++c) ++bins_[std::min(p.get<uint16_t>(c) / 8, 255)];
    });
    specular = highlightDetail = pureBlack = shadowDetail = 0;
    int64_t total = 0;
    for (int i = 0; i < kBins; ++i) {
        // All three channels were counted into the same bins, so a third is their mean, rounded
        // down.
        const int b = int(unsigned(bins_[std::size_t(i)]) / 3u);
        red_[std::size_t(i)] = green_[std::size_t(i)] = blue_[std::size_t(i)] = 0;
        if (const cZone* zone = zoneOf(i)) {
            this->*(zone->sum) += b;
            red_[std::size_t(i)] = zone->red;
            green_[std::size_t(i)] = zone->green;
            blue_[std::size_t(i)] = zone->blue;
        }
        // The cap touches only the stored bar; the zone sums and the total use the uncapped count.
        bins_[std::size_t(i)] = std::min(b, 3400);
        total += b;
    }
    // The zone sums are also 0 here, and the division below is avoided.
    if (total == 0) return;
    // A zone count of 50 in a total of 2000 gives 25. The product is taken in 64 bits because
    // counts above about two million would overflow an int.
    for (int* zone : {&specular, &highlightDetail, &pureBlack, &shadowDetail})
        *zone = int(int64_t(*zone) * 1000 / total);
}

cStatisticsRenderAction::cStatisticsRenderAction()
    : cImageRenderAction(new cRGB16PixelBlock(), ImageMode::kRGB16) {}

void updateStatistics(cComponentAction& action, cPixelBlock& sample,
                      const std::function<void()>& clear) {
    if (!action.needsUpdate()) return;
    clear();
    // The copy only gives render a destination and is then dropped; the result wanted is what the
    // graph counts.
    std::unique_ptr<cPixelBlock> copy(sample.emptyCopy());
    if (copy) {
        copy->lockMemory();
        action.render(&sample, copy.get());
    }
    // The change counts as seen.
    action.needsUpdate();
}

// No reference is taken on the data, so something else must keep it alive while the adapter is
// used.
cHistogramDataAdapter::cHistogramDataAdapter(cComponentAction* action, cHistogramData* data,
                                             const cPixelBlock& sample)
    : action_(action), data_(data), sample_(sample.clone()) {
    action_->retain();
    if (sample_) sample_->lockMemory();
}

cHistogramDataAdapter::~cHistogramDataAdapter() {
    sample_.reset();
    static_cast<GUI::cAction*>(action_)->release();
}

void cHistogramDataAdapter::update() {
    if (sample_) updateStatistics(*action_, *sample_, [this] { data_->clear(); });
}

int* cHistogramDataAdapter::bins() {
    update();
    return data_->bins();
}
int* cHistogramDataAdapter::red() {
    update();
    return data_->red();
}
int* cHistogramDataAdapter::green() {
    update();
    return data_->green();
}
int* cHistogramDataAdapter::blue() {
    update();
    return data_->blue();
}
int cHistogramDataAdapter::binCount() {
    update();
    return data_->binCount();
}
