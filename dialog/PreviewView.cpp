/*
 * Shows a pannable, zoomable part of the image, filtered by the render action. source_ holds a
 * region read from the host, larger than the view where the image allows, and output_ the part on
 * show. refresh() copies that part from source_ to output_, render() filters it there, and draw()
 * applies a pending zoom, brings both up to date and passes the pixels to the host. A drag shifts
 * the part inside the region through dragX and dragY; the release moves region and pan position
 * and reads again. Region, pan and centre count sampled pixels when reduced, image pixels when
 * enlarged.
 */
#include "dialog/PreviewView.h"

#include "dialog/PreviewHost.h"
#include "dialog/PreviewRenderAction.h"
#include "gui/FilterText.h"
#include "gui/GUIArea.h"
#include "gui/Window.h"
#include "kernel/Host.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"

#include <algorithm>

namespace {

// A new block of the mode with own memory, locked, covering width x height image pixels from
// (x, y) at the step.
std::unique_ptr<cPixelBlock> makeBlock(int mode, int width, int height, int step, int x = 0,
                                       int y = 0) {
    std::unique_ptr<cPixelBlock> block(createPixelBlockOfSize(
        width, height, bytesPerChannel(mode), bytesPerPixel(mode), 0, step, mode, 0, x, y));
    block->lockMemory();
    return block;
}

// The host's masks: one 8-bit channel.
constexpr int kMaskMode = 0;

std::unique_ptr<cPixelBlock> makeMask(int width, int height, int step) {
    std::unique_ptr<cPixelBlock> block(
        createPixelBlockOfSize(width, height, 1, 1, 0, step, kMaskMode, 0, 0, 0));
    block->lockMemory();
    return block;
}

std::unique_ptr<cPixelBlock> lockedCopy(cPixelBlock* block) {
    // Copies nothing itself: it locks the block it is given and takes it over.
    block->lockMemory();
    return std::unique_ptr<cPixelBlock>(block);
}

// Copies the part of `from` at (x, y), width x height image pixels, into `to` at the same place.
void copyPart(cPixelBlock* from, cPixelBlock* to, int x, int y, int width, int height) {
    // Both blocks use the same coordinates, so the target has to be moved to its place before
    // this.
    if (from && to)
        from->copyRect(to, x, y, x, y, packRange(x, x + width), packRange(y, y + height));
}

// Enlarges an 8-bit copy of the block `factor` times into the destination.
void enlarge(const cPixelBlock& block, int displayMode, int factor, cPixelBlock* destination) {
    if (destination == nullptr) return;
    // A mask has one 8-bit channel whatever the display mode, so it is enlarged without
    // conversion.
    if (block.mode == displayMode || block.mode == kMaskMode) {
        block.scaleUp(factor, destination);
        return;
    }
    std::unique_ptr<cPixelBlock> shown = lockedCopy(block.convertedCopy(displayMode));
    shown->scaleUp(factor, destination);
}

int clampTo(int v, int low, int high) {
    // An empty range gives its low end, so a position never falls before the image's left or top
    // edge.
    return high < low ? low : std::min(std::max(v, low), high);
}

// Rounds half up; the zoom that shows `size` in `room`.
int fittingZoom(float ratio) {
    // A ratio of 2.5 gives 3, 2.4 gives 2, and anything below 1.5 gives 1.
    return std::max(1, int(ratio + 0.5f));
}

} // namespace

int cPreviewPanAction::handle(int x, int y, void*, int id) {
    // pan() replaces the drag offset and does not add to it, so x and y have to be the whole
    // distance from the press.
    if (id == GUI::evMouseMove && view != nullptr) view->pan(x, y);
    return 1;
}

cPreviewView::cPreviewView(int x, int y, int width, int height, int zoom, bool zoomedIn,
                           cPreviewRenderAction* action)
    : GUI::cGUIMoveButton(x, y, width, height, nullptr), zoom_(std::max(zoom, 1)),
      zoomedIn_(zoomedIn) {
    // A move button is an invisible click area; the view paints.
    enablePainting();
    setAction(new cPreviewPanAction(this));
    // The first call lays the view out in the host's mode; the second adds the action and its mode
    // and leaves that layout alone.
    setRenderAction(nullptr, true);
    if (action != nullptr) setRenderAction(action, false);
}

cPreviewView::~cPreviewView() {
    freeBlocks();
    if (action_ != nullptr) static_cast<GUI::cAction*>(action_)->release();
}

cHost* cPreviewView::host() const {
    return previewHost();
}

cRect cPreviewView::filterRect() const {
    cRect r;
    if (cHost* h = host()) h->filterRect(r);
    return r;
}

void cPreviewView::setRenderAction(cPreviewRenderAction* action, bool resetLayout) {
    // Retained before the old one is released, so that setting the action already held does not
    // let it go in between.
    if (action != nullptr) static_cast<GUI::cAction*>(action)->retain();
    if (action_ != nullptr) static_cast<GUI::cAction*>(action_)->release();
    action_ = action;
    cHost* h = host();
    const int hostMode = h ? h->imageMode() : ImageMode::kRGB;
    // With an action the blocks are read in the form it works in; without one they keep the host's
    // mode.
    sourceMode = action_ != nullptr ? action_->imageMode() : hostMode;
    displayMode = hostMode == ImageMode::kGray || hostMode == ImageMode::kGray16 ? ImageMode::kGray
                                                                                 : ImageMode::kRGB;
    if (resetLayout) reset();
    if (action_ != nullptr) {
        cValueSet& watched = action_->values();
        // A drag, a refresh or a new read changes one of these values, and draw() then learns from
        // needsUpdate() that it has to render.
        watched.watchBinary(&displayRect, sizeof displayRect);
        watched.watchInt(&refreshCount);
        watched.watchInt(&readCount);
    }
}

void cPreviewView::enableRendering() {
    if (action_ != nullptr) action_->enable();
}

// ---- zoom -------------------------------------------------------------------------------------

void cPreviewView::zoomIn() {
    // Runs through 1:3, 1:2, 1:1, 2:1, 3:1. Only the request changes here; applyZoom() carries it
    // out at the next drawing.
    if (zoomedIn_)
        ++zoom_;
    else if (zoom_ == 1)
        zoomedIn_ = true, zoom_ = 2;
    else
        --zoom_;
}

void cPreviewView::zoomOut() {
    // 1:1 can be held with zoomedIn_ set or not. Coming down from 2:1 it stays set, and the next
    // step turns to 1:2.
    if (zoomedIn_) {
        if (zoom_ == 1)
            zoomedIn_ = false, zoom_ = 2;
        else
            --zoom_;
        return;
    }
    // Stops before a side of the sampled image would shrink to nothing.
    const cRect r = filterRect();
    // With a shorter side of 5 pixels 1:5 is the last step, since 5 / 6 is 0.
    if (r.width() / (zoom_ + 1) >= 1 && r.height() / (zoom_ + 1) >= 1) ++zoom_;
}

void cPreviewView::fitZoom(const cRect& rect) {
    // The side that needs the stronger reduction decides: 1000 x 600 in a view of 200 x 200 gives
    // 5 and 3, so the zoom is 1:5.
    const float c = std::max(float(rect.width()) / float(std::max(width, 1)),
                             float(rect.height()) / float(std::max(height, 1)));
    // Never so far out that a side of the sampled image is empty.
    const int most = std::max(1, std::min<int>(rect.width(), rect.height()));
    zoom_ = std::min(fittingZoom(c), most);
    // Zoom 1 means the same size either way, so the direction may stay.
    if (zoom_ != 1) zoomedIn_ = false;
}

void cPreviewView::showZoom(GUI::cFilterText* text) {
    if (text == nullptr) return;
    if (zoomedIn_)
        text->setText("%i%s", zoom_, ":1");
    else
        text->setText("%s%i", "1:", zoom_);
    text->invalidate(false);
}

// ---- layout -----------------------------------------------------------------------------------

void cPreviewView::layoutAxis(int imageLeft, int imageSize, int viewLeft, int viewSize,
                              bool& axisPannable, bool& axisCropped, int& regionOrigin,
                              int& regionSize, int& panAt, int& shown, int& imageOrigin) {
    // The region is at most three views long, which leaves one view on either side to drag into
    // without a new read. An image of 1000 from 0 in a view of 100 gets a region of 300 from 350,
    // with panAt 100, so 450 to 550 is shown.
    if (imageSize > viewSize) {
        axisPannable = true;
        shown = viewSize;
        imageOrigin = viewLeft;
        if (imageSize > 3 * viewSize) {
            axisCropped = true;
            regionSize = 3 * viewSize;
            regionOrigin = imageLeft + (imageSize - 3 * viewSize) / 2;
        } else {
            // Between one and three views the whole image is the region: 200 in a view of 100
            // starts with panAt 50.
            regionSize = imageSize;
            regionOrigin = imageLeft;
        }
        panAt = (regionSize - viewSize) / 2;
    } else {
        // The whole image fits and is centred: 60 in a view of 100 starts at 20, with nothing to
        // pan.
        regionSize = imageSize;
        regionOrigin = imageLeft;
        panAt = 0;
        shown = imageSize;
        imageOrigin = viewLeft + (viewSize - imageSize) / 2;
    }
}

void cPreviewView::layout() {
    cRect r = filterRect();
    cRect v(0, width, 0, height);
    const int n = zoom_;
    // Image and view have to be in one unit before they are compared: reducing divides the image,
    // enlarging divides the view.
    if (!zoomedIn_) {
        r.divide(n, n);
    } else {
        v.divide(n, n);
        // One more image pixel covers what the division leaves over: at 3:1 a view of 100 holds 33
        // whole pixels, which fill 99, and the 34th fills the rest.
        if (r.width() > v.width()) v.right = int16_t(v.right + 1);
        if (r.height() > v.height()) v.bottom = int16_t(v.bottom + 1);
        appliedStep = 1;
        appliedScale = n;
    }
    viewRect = cRect(0, width, 0, height);
    bool pannableX = false, pannableY = false, croppedX = false, croppedY = false;
    int regionWidth = 0, regionHeight = 0;
    layoutAxis(r.left, r.width(), v.left, v.width(), pannableX, croppedX, regionX, regionWidth,
               panX, displayWidth, imageOriginX);
    layoutAxis(r.top, r.height(), v.top, v.height(), pannableY, croppedY, regionY, regionHeight,
               panY, displayHeight, imageOriginY);
    pannable = pannableX || pannableY;
    regionCropped = croppedX || croppedY;
    // The region starts at 0 here and its place in the image is in regionX and regionY; panX and
    // panY count from its corner.
    region = cRect(0, regionWidth, 0, regionHeight);
    displayRect = cRect(panX, panX + displayWidth, panY, panY + displayHeight);
    if (zoomedIn_) {
        enlargedDisplay = displayRect;
        enlargedDisplay.multiply(n, n);
        enlargedRegion = region;
        enlargedRegion.multiply(n, n);
        const int shownWidth = enlargedDisplay.width(), shownHeight = enlargedDisplay.height();
        // layoutAxis() gave the origins in image pixels, and drawing needs screen pixels. With the
        // extra pixel the picture can exceed the view, as 34 * 3 = 102 does 100; it then starts at
        // 0 and draw() cuts it off.
        imageOriginX = shownWidth > width ? 0 : (width - shownWidth) / 2;
        imageOriginY = shownHeight > height ? 0 : (height - shownHeight) / 2;
    }
}

void cPreviewView::takeCentre() {
    // The middle of the shown part, kept so that a change of zoom can return to it: 350 + 50 + 100
    // = 500 in the example of layoutAxis().
    centreX = regionX + displayWidth / 2 + panX;
    centreY = regionY + displayHeight / 2 + panY;
}

void cPreviewView::reset() {
    layout();
    takeCentre();
    appliedScale = zoomedIn_ ? zoom_ : 1;
    appliedStep = zoomedIn_ ? 1 : zoom_;
    // Off the screen no blocks are made; show() makes them when the view appears.
    if (onScreen() && makeSourceBlocks()) makeOutputBlocks();
}

void cPreviewView::placeAroundCentre() {
    cRect r = filterRect();
    if (!zoomedIn_) {
        // Brings the centre from the units of the applied step to those of the new one: 90 at 1:4
        // becomes 120 at 1:3. The applied step must therefore still be the old one here.
        centreX = centreX * appliedStep / zoom_;
        centreY = centreY * appliedStep / zoom_;
        r.divide(zoom_, zoom_);
    }
    if (regionCropped) {
        // An axis that is not cropped has its region as long as the image, so the clamp leaves it
        // at the image's edge.
        regionX = clampTo(centreX - region.width() / 2, r.left, r.right - region.width());
        regionY = clampTo(centreY - region.height() / 2, r.top, r.bottom - region.height());
    }
    if (pannable) {
        // Counts from the region's origin, so it follows the region. It makes up for a region
        // stopped at the edge: with a region of 300, a view of 100 and the centre at 60, regionX
        // stops at 0 and panX becomes 10.
        panX = clampTo(centreX - regionX - displayWidth / 2, 0, region.width() - displayWidth);
        panY = clampTo(centreY - regionY - displayHeight / 2, 0, region.height() - displayHeight);
    }
    displayRect = cRect(panX - dragX, panX - dragX + displayWidth, panY - dragY,
                        panY - dragY + displayHeight);
}

void cPreviewView::applyZoom() {
    // Several zoom clicks between two drawings lead to one read here.
    const bool pending = zoomedIn_ ? zoom_ != appliedScale : zoom_ != appliedStep;
    if (!pending) return;
    const cPreviewGeometry before = *this;
    layout();
    placeAroundCentre();
    // The clamps may have moved the shown part, so the centre is taken again from where it really
    // is.
    takeCentre();
    appliedScale = zoomedIn_ ? zoom_ : 1;
    appliedStep = zoomedIn_ ? 1 : zoom_;
    if (makeSourceBlocks()) {
        makeOutputBlocks();
    } else {
        // The host refused the new region: the view stays as it was and asks again at its next
        // drawing.
        static_cast<cPreviewGeometry&>(*this) = before;
    }
}

// ---- blocks -----------------------------------------------------------------------------------

bool cPreviewView::onScreen() const {
    // One hidden parent is enough to keep the view off the screen.
    for (const GUI::cGUIObject* o = this; o != nullptr; o = o->parent)
        if (!(o->state & stateVisible)) return false;
    return const_cast<cPreviewView*>(this)->getWindow() != nullptr;
}

void cPreviewView::freeBlocks() {
    source_ = cBlocks();
    output_ = cBlocks();
}

bool cPreviewView::makeSourceBlocks() {
    cHost* h = host();
    if (h == nullptr || region.isEmpty()) return false;
    const int s = step();
    // The new blocks are filled before they replace the old ones, so a refused request leaves
    // source_ and output_ as they were.
    cBlocks fresh;
    fresh.pixels = makeBlock(sourceMode, region.width() * s, region.height() * s, s);
    if (h->hasMask()) fresh.mask = makeMask(region.width() * s, region.height() * s, s);
    if (zoomedIn_) {
        fresh.enlarged = makeBlock(displayMode, enlargedRegion.width(), enlargedRegion.height(), 1);
        if (h->hasMask())
            fresh.enlargedMask = makeMask(enlargedRegion.width(), enlargedRegion.height(), 1);
    }
    if (!read(fresh)) return false;
    // The output was sized for the old layout; callers go on to makeOutputBlocks().
    output_ = cBlocks();
    source_ = std::move(fresh);
    return true;
}

bool cPreviewView::read(cBlocks& into) {
    cHost* h = host();
    if (h == nullptr || !into.pixels) return false;
    const int s = step();
    cRect wanted = region;
    wanted.offset(regionX, regionY);
    h->requestRegion(wanted, s);
    if (h->requestFailed()) return false;
    cPixelBlock* delivered = nullptr;
    h->inputBlock(delivered);
    // The delivered block is owned from here on and freed on every way out.
    std::unique_ptr<cPixelBlock> input(delivered);
    if (!input || input->data == nullptr) return false;
    // Being watched, the count makes the next drawing render the new pixels.
    ++readCount;
    // Block coordinates are image pixels and the region's are sampled ones, hence the factor.
    into.pixels->moveTo(s * regionX, s * regionY);
    input->copyTo(into.pixels.get());
    if (into.mask) {
        cPixelBlock* mask = nullptr;
        h->maskBlock(mask);
        std::unique_ptr<cPixelBlock> hostMask(mask);
        into.mask->moveTo(s * regionX, s * regionY);
        if (hostMask && hostMask->data) hostMask->copyTo(into.mask.get());
    }
    if (zoomedIn_) {
        // The whole region is enlarged once per read, so that a drag only has to copy from it.
        enlarge(*into.pixels, displayMode, zoom_, into.enlarged.get());
        if (into.mask) enlarge(*into.mask, displayMode, zoom_, into.enlargedMask.get());
    }
    return true;
}

void cPreviewView::makeOutputBlocks() {
    output_ = cBlocks();
    if (!source_.pixels || displayWidth <= 0 || displayHeight <= 0) return;
    const int s = step();
    output_.pixels = makeBlock(sourceMode, displayWidth * s, displayHeight * s, s);
    output_.mask = makeMask(displayWidth * s, displayHeight * s, s);
    if (zoomedIn_) {
        output_.enlarged =
            makeBlock(displayMode, enlargedDisplay.width(), enlargedDisplay.height(), 1);
        output_.enlargedMask = makeMask(enlargedDisplay.width(), enlargedDisplay.height(), 1);
    }
    refresh();
}

int cPreviewView::shownLeft() const {
    // A drag to the right shows what lies further left. At step 4, with regionX 350, panX 100 and
    // dragX 10, this is 4 * 440 = 1760.
    return step() * (regionX + panX - dragX);
}

int cPreviewView::shownTop() const {
    return step() * (regionY + panY - dragY);
}

void cPreviewView::refresh() {
    // The output is about to hold unfiltered pixels again, and the changed count makes the next
    // drawing filter them.
    ++refreshCount;
    displayRect = cRect(panX - dragX, panX - dragX + displayWidth, panY - dragY,
                        panY - dragY + displayHeight);
    if (!source_.pixels || !output_.pixels) return;
    const int s = step(), x = shownLeft(), y = shownTop();
    const int w = displayWidth * s, h = displayHeight * s;
    output_.pixels->moveTo(x, y);
    copyPart(source_.pixels.get(), output_.pixels.get(), x, y, w, h);
    if (source_.mask) {
        output_.mask->moveTo(x, y);
        copyPart(source_.mask.get(), output_.mask.get(), x, y, w, h);
    }
    if (zoomedIn_ && output_.enlarged) {
        // Enlarged blocks count from the region's corner, not the image's: displayRect.left 40 at
        // 3:1 is column 120.
        const int ex = displayRect.left * zoom_, ey = displayRect.top * zoom_;
        const int ew = enlargedDisplay.width(), eh = enlargedDisplay.height();
        output_.enlarged->moveTo(ex, ey);
        copyPart(source_.enlarged.get(), output_.enlarged.get(), ex, ey, ew, eh);
        if (source_.enlargedMask) {
            output_.enlargedMask->moveTo(ex, ey);
            copyPart(source_.enlargedMask.get(), output_.enlargedMask.get(), ex, ey, ew, eh);
        }
    }
}

void cPreviewView::render() {
    if (action_ == nullptr || !action_->isEnabled() || !output_.pixels) return;
    // The graph reads from a copy, because its result goes into the same output block.
    std::unique_ptr<cPixelBlock> shown = lockedCopy(output_.pixels->clone());
    action_->render(shown.get(), output_.pixels.get());
    // Replaces the unfiltered enlargement that refresh() put there.
    if (zoomedIn_) enlarge(*output_.pixels, displayMode, zoom_, output_.enlarged.get());
}

// The caller owns the block returned. It is cut from source_, which render() does not touch.
cPixelBlock* cPreviewView::unfilteredPart() const {
    if (!source_.pixels || displayWidth <= 0 || displayHeight <= 0) return nullptr;
    const int s = step(), x = shownLeft(), y = shownTop();
    std::unique_ptr<cPixelBlock> part =
        makeBlock(sourceMode, displayWidth * s, displayHeight * s, s, x, y);
    copyPart(source_.pixels.get(), part.get(), x, y, displayWidth * s, displayHeight * s);
    return part.release();
}

// ---- points -----------------------------------------------------------------------------------

void cPreviewView::imagePoint(int px, int py, int& imageX, int& imageY) const {
    // The result is in image pixels at any zoom. With regionX 350, panX 100 and u 10, 1:4 gives 4
    // * 460 = 1840, while 3:1 gives 450 + 3 = 453.
    const int u = px - x - imageOriginX, v = py - y - imageOriginY;
    if (zoomedIn_) {
        imageX = regionX + panX + u / zoom_;
        imageY = regionY + panY + v / zoom_;
    } else {
        imageX = zoom_ * (regionX + panX + u);
        imageY = zoom_ * (regionY + panY + v);
    }
}

void cPreviewView::centreOn(int px, int py) {
    // Back from image pixels to the layout's units: 1840 at 1:4 is 460.
    centreX = zoomedIn_ ? px : px / zoom_;
    centreY = zoomedIn_ ? py : py / zoom_;
    placeAroundCentre();
    // The sizes have not changed, so the blocks are filled again in place; draw() then copies the
    // new part to the output.
    if (onScreen()) read(source_);
}

void cPreviewView::pan(int dx, int dy) {
    if (!pannable) return;
    if (zoomedIn_) {
        // Screen pixels become whole image pixels, so at 3:1 a move of 2 shifts nothing yet.
        dx /= zoom_;
        dy /= zoom_;
    }
    // The shown part stays inside the region.
    dragX = clampTo(dx, panX + displayWidth - region.right, panX - region.left);
    dragY = clampTo(dy, panY + displayHeight - region.bottom, panY - region.top);
    refresh();
    invalidate(false);
}

// ---- events -----------------------------------------------------------------------------------

int cPreviewView::onButtonDown(int px, int py, void* data, int id) {
    const int answer = GUI::cGUIMoveButton::onButtonDown(px, py, data, id);
    // The press brings back the unfiltered part, and draw() does not render while the button is
    // down, so dragging only copies pixels.
    refresh();
    invalidate(false);
    return answer;
}

int cPreviewView::onButtonUp(int px, int py, void* data, int id) {
    const int answer = GUI::cGUIMoveButton::onButtonUp(px, py, data, id);
    if (regionCropped) {
        cRect r = filterRect();
        r.divide(step(), step());
        // The region itself takes up the drag as far as the image allows, which leaves room around
        // the shown part for the next one.
        const int movedX = clampTo(regionX - dragX, r.left, r.right - region.width());
        const int movedY = clampTo(regionY - dragY, r.top, r.bottom - region.height());
        // What the region could not take moves the shown part within it.
        const int leftX = dragX - (regionX - movedX), leftY = dragY - (regionY - movedY);
        regionX = movedX;
        regionY = movedY;
        panX = clampTo(panX - leftX, 0, region.width() - displayWidth);
        panY = clampTo(panY - leftY, 0, region.height() - displayHeight);
    } else {
        panX = clampTo(panX - dragX, 0, region.width() - displayWidth);
        panY = clampTo(panY - dragY, 0, region.height() - displayHeight);
    }
    // Cleared once the drag is in region and pan; placeAroundCentre() would otherwise subtract it
    // again from displayRect.
    dragX = dragY = 0;
    takeCentre();
    placeAroundCentre();
    read(source_);
    invalidate(false);
    return answer;
}

void cPreviewView::show() {
    const bool wasShown = onScreen();
    GUI::cGUIMoveButton::show();
    // A view that was on the screen already keeps its blocks.
    if (!wasShown && onScreen() && makeSourceBlocks()) makeOutputBlocks();
}

int cPreviewView::hide() {
    freeBlocks();
    if (action_ != nullptr) action_->release();
    return GUI::cGUIMoveButton::hide();
}

int cPreviewView::draw(int px, int py, void* data, int) {
    auto* canvas = static_cast<GUI::cWindow*>(data);
    // Has to come before the output is brought up to date, since it can replace the layout and
    // both sets of blocks.
    applyZoom();
    // Never read yet, or refused until now.
    if (!source_.pixels && makeSourceBlocks()) makeOutputBlocks();
    const bool rendering = action_ != nullptr && action_->isEnabled();
    if (!rendering) {
        // With no action watching for changes, the part is copied at every drawing.
        refresh();
    } else if (action_->needsUpdate()) {
        // Puts the unfiltered pixels back first; rendering over the last result would apply the
        // filter twice.
        refresh();
        if (!pressed) render();
    }
    // Without a canvas the call still brings the blocks up to date.
    if (canvas == nullptr) return 1;

    const int left = px + x, top = py + y;
    int shownWidth = displayWidth, shownHeight = displayHeight;
    if (zoomedIn_) {
        shownWidth = std::min<int>(enlargedDisplay.width(), width);
        shownHeight = std::min<int>(enlargedDisplay.height(), height);
    }
    const cRect image(left + imageOriginX, left + imageOriginX + shownWidth, top + imageOriginY,
                      top + imageOriginY + shownHeight);
    // The view around the image is white.
    const cRect view(left, left + width, top, top + height);
    // Top and bottom bands take the full width, the side bands only the image's height, so they do
    // not overlap.
    for (const cRect& band : {cRect(view.left, view.right, view.top, image.top),
                              cRect(view.left, view.right, image.bottom, view.bottom),
                              cRect(view.left, image.left, image.top, image.bottom),
                              cRect(image.right, view.right, image.top, image.bottom)}) {
        const cRect visible = band.intersect(dirtyRect);
        if (!visible.isEmpty()) canvas->fillRect(visible, 255, 255, 255);
    }

    cHost* h = host();
    const cRect part = image.intersect(dirtyRect);
    if (h == nullptr || part.isEmpty() || !output_.pixels) return 1;
    const int u = part.left - image.left, v = part.top - image.top;
    // Declared out here because pixels points to it until the display call.
    std::unique_ptr<cPixelBlock> converted;
    cPixelBlock *pixels = output_.enlarged.get(), *mask = output_.enlargedMask.get();
    // Enlarged blocks have one pixel for each screen pixel. Reduced ones count image pixels, so
    // offsets and sizes are multiplied by the step: 10 screen pixels at 1:4 are 40.
    int s = 1;
    if (!zoomedIn_) {
        converted = lockedCopy(output_.pixels->convertedCopy(displayMode));
        pixels = converted.get();
        mask = output_.mask.get();
        s = step();
    }
    if (pixels == nullptr) return 1;
    // Both blocks start where the shown part starts.
    auto partOf = [&](cPixelBlock* block) -> cPixelBlock* {
        if (block == nullptr) return nullptr;
        const cRect& d = block->dataRect;
        return block->subBlock(d.left + u * s, d.top + v * s, part.width() * s, part.height() * s);
    };
    std::unique_ptr<cPixelBlock> shownPixels(partOf(pixels)), shownMask(partOf(mask));
    h->displayPixels(part.left, part.top, part.width(), part.height(), shownPixels.get(),
                     shownMask.get(), canvas);
    return 1;
}
