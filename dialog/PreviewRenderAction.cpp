#include "dialog/PreviewRenderAction.h"

#include "kernel/PixelBlock.h"
#include "kernel/RGB16PixelBlock.h"

#include <algorithm>
#include <memory>

namespace {

// f(cursor) once for every stored pixel of the block's data rectangle.
template <class F> void forEachStoredPixel(cPixelBlock& block, F f) {
    if (block.data == nullptr || block.scale < 1) return;
    const int columns = block.columns(), rows = block.rows();
    for (int j = 0; j < rows; ++j) {
        cPixelCursor cursor;
        block.cursor(cursor, block.dataRect.left, block.dataRect.top + j * block.scale);
        for (int i = 0; i < columns; ++i) {
            f(cursor);
            cursor.right();
        }
    }
}

// The image block forgets the working copy's pixels whatever happens during the render.
struct cBorrowedPixels {
    cPixelBlock* image;
    ~cBorrowedPixels() { image->detachMemory(); }
};

} // namespace

void toWorkingScale(cPixelBlock& block) {
    forEachStoredPixel(block, [](const cPixelCursor& p) {
        for (int c = 0; c < 3; ++c)
            p.put<uint16_t>(c, uint16_t(std::min(p.get<uint16_t>(c) >> 4, 2047)));
    });
}

void fromWorkingScale(cPixelBlock& block) {
    forEachStoredPixel(block, [](const cPixelCursor& p) {
        for (int c = 0; c < 3; ++c) p.put<uint16_t>(c, uint16_t(p.get<uint16_t>(c) << 4));
    });
}

void copyActiveRect(cPixelBlock& block, cPixelBlock* destination) {
    // copyRect takes each range as (start, end) packed into the low and high 16 bits.
    const auto range = [](int start, int end) {
        return uint32_t(uint16_t(start)) | uint32_t(end) << 16;
    };
    const cRect& a = block.activeRect;
    block.copyRect(destination, a.left, a.top, a.left, a.top, range(a.left, a.right),
                   range(a.top, a.bottom));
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
    std::unique_ptr<cPixelBlock> working(source->convertedCopy(imageMode()));
    if (!working) return false;
    working->lockMemory();
    toWorkingScale(*working);
    std::unique_ptr<cPixelBlock> result(working->emptyCopy());
    if (!result) return false;
    result->lockMemory();
    {
        image_->assign(*working);
        cBorrowedPixels borrowed{image_};
        result->pullFrom(&proxy_);
    }
    fromWorkingScale(*result);
    copyActiveRect(*result, destination);
    watched_->commit();
    return true;
}
