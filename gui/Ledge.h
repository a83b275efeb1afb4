// The small open-top bracket under a pop-up caption.
#pragma once

#include "gui/GUIObject.h"

namespace GUI {

class cLedge : public cGUIObject {
public:
    cLedge(int x, int y, int width, int height, int r, int g, int b);

    // The bottom line and both sides lie one pixel right of and below the rectangle, which the
    // dirty pass's one-pixel extension covers.
    int draw(int x, int y, void* data, int id) override;

    int red, green, blue;
};

} // namespace GUI
