// A one-pixel outline in a colour, each side switchable (the bottom always drawn).
#pragma once

#include "gui/GUIObject.h"

namespace GUI {

class cFrame : public cGUIObject {
public:
    cFrame(int x, int y, int width, int height, int r, int g, int b);
    // Around `object`, shrunk by `inset` on every side (a negative inset makes it larger).
    cFrame(cGUIObject* object, int inset, int r, int g, int b);

    int draw(int x, int y, void* data, int id) override;

    void toggleLeft() { left = !left; }
    void toggleRight() { right = !right; }
    void toggleTop() { top = !top; }

    int red, green, blue;
    bool left = true;
    bool right = true;
    bool bottom = true;
    bool top = true;
};

} // namespace GUI
