// The small toolbar above each preview: zoom in and out, the zoom text that fits or returns to
// 1:1, the histogram button and the switch between the filtered and the unfiltered image.
#pragma once

#include "foundation/Rect.h"
#include "gui/Action.h"

class cFilterMainWindow;
class cPreviewSwitch;
class cPreviewView;
namespace GUI {
class cFilterText;
class cGUIActionButton;
} // namespace GUI

class cZoomInAction : public GUI::cGUIAction {
public:
    cZoomInAction(cPreviewView* view, GUI::cFilterText* text) : view(view), text(text) {}
    int execute() override;

    cPreviewView* view;
    GUI::cFilterText* text;
};

class cZoomOutAction : public GUI::cGUIAction {
public:
    cZoomOutAction(cPreviewView* view, GUI::cFilterText* text) : view(view), text(text) {}
    int execute() override;

    cPreviewView* view;
    GUI::cFilterText* text;
};

// At 1:1 the zoom that shows the whole filter rectangle; at any other zoom back to 1:1.
class cZoomFitAction : public GUI::cGUIAction {
public:
    cZoomFitAction(cPreviewView* view, GUI::cFilterText* text, const cRect& filterRect)
        : view(view), text(text), filterRect(filterRect) {}
    int execute() override;

    cPreviewView* view;
    GUI::cFilterText* text;
    cRect filterRect;
};

// Opens the histogram window of the view's shown part, unfiltered and rendered.
class cHistogramButtonAction : public GUI::cGUIAction {
public:
    cHistogramButtonAction(cFilterMainWindow* window, cPreviewView* view)
        : window(window), view(view) {}
    int execute() override;

    cFilterMainWindow* window;
    cPreviewView* view;
};

// Toggles the preview's switch; the histogram button is offered only for the filtered image.
class cPreviewOnOffAction : public GUI::cGUIAction {
public:
    cPreviewOnOffAction(cPreviewView* view, GUI::cGUIActionButton* histogramButton,
                        cPreviewSwitch** switchSlot)
        : view(view), histogramButton(histogramButton), switchSlot(switchSlot) {}
    int execute() override;

    cPreviewView* view;
    GUI::cGUIActionButton* histogramButton;
    cPreviewSwitch** switchSlot; // the main window's pointer, set once the graphs are built
};
