/*
 * Renders a region through the filter's graph on the working scale and reports whether there is a
 * result. The block behind image() is made once and kept until the action goes, so its address
 * stays the same from one render to the next.
 */
#include "dialog/PreviewRenderAction.h"

#include "kernel/PixelBlock.h"
#include "kernel/RGB16PixelBlock.h"

void copyActiveRect(cPixelBlock& block, cPixelBlock* destination) {
    const cRect& a = block.activeRect;
    block.copyRect(destination, a.left, a.top, a.left, a.top, packRange(a.left, a.right),
                   packRange(a.top, a.bottom));
}

cPreviewRenderAction::cPreviewRenderAction() : image_(new cRGB16PixelBlock()) {
    image_->wrap();
}

cPreviewRenderAction::~cPreviewRenderAction() {
    image_->unwrap();
}

cPixelBlock* cPreviewRenderAction::image() {
    return image_;
}

bool cPreviewRenderAction::render(cPixelBlock* source, cPixelBlock* destination) {
    if (!isEnabled()) return false;
    // Without a result the watched values stay changed, so that the preview asks again.
    const bool rendered = runOnWorkingScale(*source, *image_, proxy_, *destination);
    if (rendered) watched_->commit();
    return rendered;
}
