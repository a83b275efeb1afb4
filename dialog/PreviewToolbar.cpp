/*
 * Carries out the toolbar's clicks on one preview. The zoom actions only change the zoom the view
 * asks for and its text; the invalidation leads to a drawing, and there the view applies the zoom
 * and reads the host. The on/off action flips the switch node and makes the histogram button
 * follow it.
 */
#include "dialog/PreviewToolbar.h"

#include "dialog/FilterMainWindow.h"
#include "dialog/PreviewSwitch.h"
#include "dialog/PreviewView.h"
#include "gui/Bitmap.h"
#include "gui/GUIButton.h"
#include "kernel/PixelBlock.h"

#include <memory>

int cZoomInAction::execute() {
    // Tests the scale last applied, which is 1 while the view is reduced, so the limit holds back
    // enlarging only.
    if (view->appliedScale < cPreviewView::kZoomLimit) view->zoomIn();
    view->showZoom(text);
    view->invalidate(false);
    return 1;
}

int cZoomOutAction::execute() {
    if (view->appliedStep < cPreviewView::kZoomLimit) view->zoomOut();
    view->showZoom(text);
    view->invalidate(false);
    return 1;
}

int cZoomFitAction::execute() {
    if (view->isZoomOne())
        view->fitZoom(filterRect);
    else
        view->resetZoom();
    view->showZoom(text);
    view->invalidate(false);
    return 1;
}

int cHistogramButtonAction::execute() {
    if (!isEnabled() || window == nullptr) return 0;
    // The unfiltered part is a new block that this call has to free.
    std::unique_ptr<cPixelBlock> unfiltered(view->unfilteredPart());
    cPixelBlock* rendered = view->renderedPart();
    if (unfiltered && rendered) window->showHistogram(unfiltered.get(), rendered);
    return 1;
}

int cPreviewOnOffAction::execute() {
    if (switchSlot == nullptr || *switchSlot == nullptr) return 0;
    cPreviewSwitch* shown = *switchSlot;
    shown->toggle();
    if (GUI::cGUIAction* histogram = histogramButton->getAction()) {
        if (shown->isOn()) {
            // The unfiltered image has no histogram of its own.
            auto* disabled = new GUI::cBitmap("HISTO_DISABLED", 0);
            histogramButton->setUpBitmap(disabled);
            histogramButton->setDownBitmap(disabled);
            histogram->disable();
        } else {
            histogramButton->setUpBitmap(new GUI::cBitmap("HISTO_UP", 0));
            histogramButton->setDownBitmap(new GUI::cBitmap("HISTO_DOWN", 0));
            histogram->enable();
        }
    }
    histogramButton->invalidate(false);
    view->invalidate(false);
    return 1;
}
