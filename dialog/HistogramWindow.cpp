/*
 * Fills two colour histograms, one for the rendered and one for the unfiltered image, and shows
 * them one above the other. The constructor ties each histogram to its own action's graph, build
 * renders each image once through it, and the views then read the result. Index 0 stands for the
 * rendered image throughout and is shown in the lower view.
 */
#include "dialog/HistogramWindow.h"

#include "dialog/ColorHistogram.h"
#include "dialog/FilterMainWindow.h"
#include "dialog/HistogramView.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/GUIButton.h"
#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"

#include <memory>

cHistogramWindow::cHistogramWindow(GUI::cWindow* parent, cPixelBlock* unfiltered,
                                   cPixelBlock* rendered)
    : GUI::cDialogModalWindow(nullptr, parent), unfiltered(unfiltered), rendered(rendered) {
    for (int i = 0; i < 2; ++i) {
        actions[i] = new cHistogramFeedAction();
        actions[i]->retain();
        histograms[i] = new cColorHistogram();
        histograms[i]->wrap();
        actions[i]->setNode(actions[i]->image()->feed(histograms[i]));
    }
}

cHistogramWindow::~cHistogramWindow() {
    // The graphs let go of the histograms first; the views hold them until the root goes.
    for (int i = 0; i < 2; ++i) {
        static_cast<GUI::cAction*>(actions[i])->release();
        histograms[i]->unwrap();
    }
    delete root;
    root = nullptr;
}

void cHistogramWindow::build() {
    cPixelBlock* images[2] = {rendered, unfiltered};
    for (int i = 0; i < 2; ++i) {
        // A missing image or a failed clone only skips its own histogram; the window is still
        // built with both views.
        if (images[i] == nullptr) continue;
        // The clone merely receives the render's output and is freed at the end of the turn.
        std::unique_ptr<cPixelBlock> clone(images[i]->clone());
        if (!clone) continue;
        clone->lockMemory();
        actions[i]->notify();
        actions[i]->render(images[i], clone.get());
    }

    auto* area = new GUI::cFilterArea(0, 0, new GUI::cBitmap("HISTOGRAM_BITMAP", 0));
    area->setWindow(this);
    setRoot(area);
    root->addChild(
        new GUI::cGUIActionButton(0, 0, root->width, root->height, new cCloseDialogAction(this)));
    root->addChild(new cHistogramView(38, 32, 256, 110, histograms[1]));
    root->addChild(new cHistogramView(40, 173, 256, 110, histograms[0]));
}
