// One preview of the dialog: a part of the host's image, zoomed out by a whole sampling step (1:N)
// or enlarged by a whole factor (N:1), pannable with the mouse, filtered over exactly the part it
// shows. The view reads its region from the host only when it is shown, zoomed, released or
// dropped on; between those it re-renders the region it keeps whenever its render action reports
// a change.
//
// Units: the view works in source units. Zoomed out, a source unit is N image pixels and the host
// delivers the image sampled at step N; zoomed in, a source unit is one image pixel.
#pragma once

#include "foundation/Rect.h"
#include "gui/Action.h"
#include "gui/GUIButton.h"

#include <cstdint>
#include <memory>

class cHost;
class cPixelBlock;
class cPreviewRenderAction;
class cPreviewView;
namespace GUI {
class cFilterText;
}

// The view's movement action: every pointer move while the view is held, as the offset from the
// press point, becomes a pan.
class cPreviewPanAction : public GUI::cGUIAction {
public:
    explicit cPreviewPanAction(cPreviewView* view) : view(view) {}
    int handle(int x, int y, void* data, int id) override;

    cPreviewView* view; // not retained: the view holds this action
};

// Where a view stands: everything its layout, zoom and pan decide, in source units.
struct cPreviewGeometry {
    cRect viewRect;
    int imageOriginX = 0, imageOriginY = 0; // where the shown image starts inside the view
    cRect region;                           // the part kept from the host, from (0, 0)
    int panX = 0, panY = 0;                 // the shown part inside the region
    int dragX = 0, dragY = 0;               // a drag in progress
    int regionX = 0, regionY = 0;           // the region's place in the image
    int centreX = 0, centreY = 0;           // the image point kept in the middle
    cRect displayRect;                      // the shown part, drag included
    int displayWidth = 0, displayHeight = 0;
    bool regionCropped = false;            // the image is more than three views wide or high
    bool pannable = false;                 // the image is wider or higher than the view
    cRect enlargedRegion, enlargedDisplay; // zoomed in: region and displayRect times N
    int appliedScale = 1;                  // the enlargement in effect
    int appliedStep = 1;                   // the sampling step in effect
};

class cPreviewView : public GUI::cGUIMoveButton, public cPreviewGeometry {
public:
    // A zoom beyond this factor or step is not offered by the toolbar.
    static constexpr int kZoomLimit = 40;

    cPreviewView(int x, int y, int width, int height, int zoom = 1, bool zoomedIn = false,
                 cPreviewRenderAction* action = nullptr);
    ~cPreviewView() override;

    // Releases the old action and retains the new one, which then watches the shown rectangle and
    // the refresh and read counters. `reset` lays the view out anew.
    void setRenderAction(cPreviewRenderAction* action, bool reset);
    cPreviewRenderAction* renderAction() const { return action_; }
    void enableRendering();

    // A zoom change only sets N; the view applies it when it is next drawn.
    void zoomIn();
    void zoomOut();
    // The zoom that shows the whole rectangle, zoomed out.
    void fitZoom(const cRect& filterRect);
    void resetZoom() { zoom_ = 1; }
    bool isZoomOne() const { return zoom_ == 1; }
    int zoom() const { return zoom_; }
    bool isZoomedIn() const { return zoomedIn_; }
    // "N:1" or "1:N" into the text, which is invalidated.
    void showZoom(GUI::cFilterText* text);

    // The image pixel under a point of the view's parent: the inverse of the drawing's mapping.
    void imagePoint(int x, int y, int& imageX, int& imageY) const;
    // Keeps the image point (image pixels) in the middle of the view, as far as the image allows.
    void centreOn(int x, int y);
    // The shown part as read from the host, unfiltered; the caller owns it. Null without pixels.
    cPixelBlock* unfilteredPart() const;
    // The shown part as rendered; the view keeps it.
    cPixelBlock* renderedPart() const { return output_.pixels.get(); }
    // Offsets from the press point while the view is held.
    void pan(int dx, int dy);

    int draw(int x, int y, void* data, int id) override;
    void show() override;
    int hide() override;
    int onButtonDown(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;

    // Raised at every refresh of the shown part and every read from the host.
    int32_t refreshCount = 0;
    int32_t readCount = 0;
    // Image modes of the kept blocks and of what is handed to the host's display.
    int sourceMode = 0;
    int displayMode = 0;

private:
    // The rectangle the view lays out over: the host's filter rectangle.
    cRect filterRect() const;
    // Shown in a window, with every area above it visible.
    bool onScreen() const;
    void reset();
    void layout();
    void layoutAxis(int imageLeft, int imageSize, int viewLeft, int viewSize, bool& axisPannable,
                    bool& axisCropped, int& regionOrigin, int& regionSize, int& panAt, int& shown,
                    int& imageOrigin);
    void placeAroundCentre();
    void takeCentre();
    void applyZoom();
    // The region as read from the host, and the shown part with its masks.
    struct cBlocks {
        std::unique_ptr<cPixelBlock> pixels, mask, enlarged, enlargedMask;
    };

    void freeBlocks();
    // Reads the region into new blocks; the view's blocks change only when the host delivers.
    bool makeSourceBlocks();
    void makeOutputBlocks();
    // Reads the region into the blocks; false when the host refused.
    bool read(cBlocks& into);
    void refresh();
    void render();
    // The shown part's corner in image pixels.
    int shownLeft() const;
    int shownTop() const;
    int step() const { return appliedStep; }
    cHost* host() const;

    cPreviewRenderAction* action_ = nullptr; // retained
    int zoom_ = 1;
    bool zoomedIn_ = false;
    cBlocks source_;
    cBlocks output_;
};
