#include "resources/tools/FilterRun.h"

#include "dialog/PreviewRenderAction.h"
#include "foundation/Exception.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "kernel/Random.h"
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

using BlockPtr = std::unique_ptr<cPixelBlock>;

BlockPtr locked(cPixelBlock* block) {
    if (!block) throw std::runtime_error("the kernel made no pixel block");
    BlockPtr owned(block);
    owned->lockMemory();
    return owned;
}

platform::PngImage run(const cFilterDefinition& definition, const cFilterValues& values,
                       const platform::PngImage& rgb8, unsigned seed) {
    const int width = int(rgb8.width), height = int(rgb8.height);
    cHeapHost host(width, height);
    HostScope scope(&host);

    platform::PngImage copy = rgb8; // the block needs writable memory
    BlockPtr picture(createPixelBlockOverMemory(copy.pixels.data(), width, height, 1, 3, 0, 1,
                                                ImageMode::kRGB, int(copy.rowBytes()), 0, 0));
    BlockPtr source = locked(picture->convertedCopy(ImageMode::kRGB16));
    toWorkingScale(*source);
    BlockPtr destination = locked(source->emptyCopy());
    Random::seed(seed);
    definition.process(values, *source, *destination);
    fromWorkingScale(*destination);
    destination->convertTo(picture.get());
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
