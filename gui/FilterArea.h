// An opaque container painted with a skin bitmap, or with a flat colour.
#pragma once

#include "gui/GUIArea.h"

namespace GUI {

class cAbstractBitmap;

class cFilterArea : public cGUIArea {
public:
    // Sized as the bitmap, which is retained.
    cFilterArea(int x, int y, cAbstractBitmap* bitmap);
    cFilterArea(int x, int y, int width, int height, int r, int g, int b);
    ~cFilterArea() override;

    int draw(int x, int y, void* data, int id) override;

    cAbstractBitmap* bitmap = nullptr;
    int red = 0;
    int green = 0;
    int blue = 0;
};

} // namespace GUI
