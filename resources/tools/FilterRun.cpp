#include "resources/tools/FilterRun.h"

#include "foundation/Exception.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "kernel/RGB16PixelBlock.h"
#include "kernel/Random.h"
#include "kernel/WorkingScale.h"
#include "resources/tools/HeapHost.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The kernel's own host for the length of one run.
class HostScope {
public:
    explicit HostScope(cHost* host) { setKernelHost(host); }
    ~HostScope() { setKernelHost(nullptr); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;
};

// The definition's algorithm as the processor of a graph, with fixed values; the random
// generator is seeded just before it runs.
class cAlgorithm : public cProcessorComponent {
public:
    cAlgorithm(const cFilterDefinition& definition, const cFilterValues& values, unsigned seed)
        : definition_(definition), values_(values), seed_(seed) {}
    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    // Every algorithm writes each pixel of its destination that the result takes.
    bool fillsDestination() override { return true; }
    void process(cPixelBlock* source, cPixelBlock* destination) override {
        Random::seed(seed_);
        definition_.process(values_, *source, *destination);
    }

private:
    const cFilterDefinition& definition_;
    const cFilterValues values_;
    const unsigned seed_;
};

platform::PngImage run(const cFilterDefinition& definition, const cFilterValues& values,
                       const platform::PngImage& rgb8, unsigned seed) {
    const int width = int(rgb8.width), height = int(rgb8.height);
    cHeapHost host(width, height);
    HostScope scope(&host);

    platform::PngImage copy = rgb8; // the block needs writable memory
    std::unique_ptr<cPixelBlock> picture(
        createPixelBlockOverMemory(copy.pixels.data(), width, height, 1, 3, 0, 1, ImageMode::kRGB,
                                   int(copy.rowBytes()), 0, 0));
    if (!picture) throw std::runtime_error("the kernel made no pixel block");
    // The graph's source node keeps the image block wrapped while it lives.
    auto* image = new cRGB16PixelBlock();
    cProxyComponent graph;
    graph.setNode(image->feed(new cAlgorithm(definition, values, seed)));
    if (!runOnWorkingScale(*picture, *image, graph, *picture))
        throw std::runtime_error("the kernel made no pixel block");
    return copy;
}

} // namespace

platform::PngImage runFilter(const cFilterDefinition& definition, const cFilterValues& values,
                             const platform::PngImage& rgb8, unsigned seed) {
    if (rgb8.channels != 3 || rgb8.bitDepth != 8)
        throw std::runtime_error("filters run on 8-bit RGB pictures");
    if (!definition.process)
        throw std::runtime_error(std::string(definition.name) + ": no algorithm");
    try {
        return run(definition, values, rgb8, seed);
    } catch (ZAN_STD::cMessageException* e) {
        const std::string message = e->message();
        delete e;
        throw std::runtime_error(std::string(definition.name) + ": " + message);
    } catch (ZAN_STD::cException* e) {
        delete e;
        throw std::runtime_error(std::string(definition.name) + ": the kernel raised an exception");
    }
}
