// Histograms of 256 bins with a colour per bin, and the clipping-zone statistics of the panel's
// advanced page: the histogram of the filtered sample in zone colours and the per-mille share of
// the samples in the four zones at both ends of the scale.
#pragma once

#include "dialog/ImageRenderAction.h"
#include "kernel/FilterComponent.h"

#include <array>
#include <functional>
#include <memory>

class cHistogramData {
public:
    static constexpr int kBins = 256;

    virtual ~cHistogramData() = default;
    // The arrays may be written by the caller: a view clamps the bins in place.
    virtual int* bins() = 0;
    virtual int* red() = 0;
    virtual int* green() = 0;
    virtual int* blue() = 0;
    virtual int binCount() { return kBins; }
    virtual void clear() = 0;
    virtual void addRef() { ++refCount_; }
    // Deletes the object when the count falls to 0 or below.
    virtual void release() {
        if (--refCount_ <= 0) delete this;
    }

private:
    int refCount_ = 0;
};

// A histogram that a processing graph fills: the four arrays, emptied when rendering starts.
// What it counts is the subclass's `process`.
class cHistogramComponent : public cProcessorComponent, public cHistogramData {
public:
    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override { clear(); }

    int* bins() override { return bins_.data(); }
    int* red() override { return red_.data(); }
    int* green() override { return green_.data(); }
    int* blue() override { return blue_.data(); }
    void clear() override;

protected:
    std::array<int, kBins> bins_{};
    std::array<int, kBins> red_{};
    std::array<int, kBins> green_{};
    std::array<int, kBins> blue_{};
};

// Fed by a graph over a 16-bit RGB working-scale block: the mean of the three channel
// histograms at 8-bit resolution, and the zone values in per mille. Its lifetime follows the
// graph that wraps it.
class cHistogramStatistics : public cHistogramComponent {
public:
    // Counts the source; the destination is left as it is.
    void process(cPixelBlock* source, cPixelBlock* destination) override;

    int specular = 0;        // bins 252..255
    int highlightDetail = 0; // bins 247..251
    int pureBlack = 0;       // bins 0..3
    int shadowDetail = 0;    // bins 4..10
};

// Renders a 16-bit RGB sample through its graph into a destination of the same form.
class cStatisticsRenderAction : public cImageRenderAction {
public:
    cStatisticsRenderAction();
};

// Re-renders the sample through the action when its parameters changed since the last time,
// after `clear` empties the statistics; they are then current. The sample is not owned.
void updateStatistics(cComponentAction& action, cPixelBlock& sample,
                      const std::function<void()>& clear);

// The panel's histogram: every getter first brings the statistics up to date.
class cHistogramDataAdapter : public cHistogramData {
public:
    // The action is retained; the sample is copied.
    cHistogramDataAdapter(cComponentAction* action, cHistogramData* data,
                          const cPixelBlock& sample);
    ~cHistogramDataAdapter() override;

    int* bins() override;
    int* red() override;
    int* green() override;
    int* blue() override;
    int binCount() override;
    void clear() override { data_->clear(); }

private:
    void update();

    cComponentAction* action_;
    cHistogramData* data_;
    std::unique_ptr<cPixelBlock> sample_;
};
