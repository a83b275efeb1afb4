// The area that lists a pop-up's choices in its window: item buttons stacked by a layouter.
// Presses and releases over it let the pop-up record the hovered item first.
#pragma once

#include "gui/GUIArea.h"

namespace GUI {

class cAbstractBitmap;
class cGUIAction;
class cGUIActionButton;
class cGUIPopUp;
class cIntAction;

class cGUIPopUpArea : public cGUIArea {
public:
    cGUIPopUpArea(int x, int y, int width, int height) : cGUIArea(x, y, width, height) {}

    int onButtonDown(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;

    // A raisable hover-mode item button acting on release; the answer is the button.
    virtual cGUIActionButton* addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value,
                                      cIntAction* target);
    virtual cGUIActionButton* addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value);
    // An item whose action runs `action`.
    virtual cGUIActionButton* addItem(cAbstractBitmap* up, cAbstractBitmap* down,
                                      cGUIAction* action);
    virtual void removeItem(cGUIObject* item);
    virtual void removeValue(int value);
    virtual cGUIActionButton* makeItemButton(cAbstractBitmap* up, cAbstractBitmap* down,
                                             cGUIAction* action);

    cGUIPopUp* popUp = nullptr;

private:
    cGUIActionButton* addButton(cGUIActionButton* button);
};

// Paints a white ground with a black frame under its items.
class cFilterPopUpArea : public cGUIPopUpArea {
public:
    using cGUIPopUpArea::cGUIPopUpArea;
    int draw(int x, int y, void* data, int id) override;
};

// Stacks the children from the top, centred, `spacing` apart (negative: overlapping), and
// sizes the area around them.
class cFilterPopUpLayouter : public cLayouter {
public:
    cFilterPopUpLayouter(int margin, int spacing, cGUIArea* area)
        : area(area), margin(margin), spacing(spacing) {}
    void layout(cGUIChildList& children) override;

    cGUIArea* area;
    int margin;
    int spacing;
};

} // namespace GUI
