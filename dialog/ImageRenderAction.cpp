/*
 * Runs a source through the graph by lending its pixels to the action's own image block, pulling
 * the output into a scratch block and copying the active part to the destination.
 */
#include "dialog/ImageRenderAction.h"

#include "dialog/PreviewRenderAction.h"
#include "kernel/PixelBlock.h"

#include <memory>

cImageRenderAction::cImageRenderAction(cPixelBlock* image, int mode) : image_(image), mode_(mode) {
    image_->wrap();
}

cImageRenderAction::~cImageRenderAction() {
    // The graph goes first: its source node reads the image.
    setNode(nullptr);
    image_->unwrap();
}

bool cImageRenderAction::render(cPixelBlock* source, cPixelBlock* destination) {
    if (!isEnabled() || source == nullptr || destination == nullptr) return false;
    std::unique_ptr<cPixelBlock> converted, scratch;
    if (source->mode == imageMode()) {
        image_->copyDescriptor(*source);
        scratch.reset(source->clone());
    } else {
        converted.reset(source->convertedCopy(imageMode()));
        if (!converted) return false;
        converted->lockMemory();
        image_->copyDescriptor(*converted);
        scratch.reset(converted->emptyCopy());
    }
    // Declared after the converted copy, so it is destroyed first: the image lets go of the pixels
    // before they are freed, on the early return too.
    struct cForget {
        cPixelBlock* image;
        ~cForget() { image->detachMemory(); }
    } forget{image_};
    if (!scratch) return false;
    scratch->lockMemory();
    scratch->pullFrom(&proxy_);
    copyActiveRect(*scratch, destination);
    // Reached only after a full render, so a failed one commits nothing.
    watched_->commit();
    return true;
}
