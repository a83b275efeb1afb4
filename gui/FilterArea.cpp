/*
 * Paints the dirty rectangle with a clipped bitmap or a flat colour, then lets the base area draw
 * its children on top. The base constructor makes every area transparent, so both constructors
 * here undo that.
 */
#include "gui/FilterArea.h"

#include "gui/Bitmap.h"
#include "gui/Window.h"

namespace GUI {

cFilterArea::cFilterArea(int x, int y, cAbstractBitmap* b)
    : cGUIArea(x, y, widthOf(b), heightOf(b)), bitmap(b) {
    if (bitmap != nullptr) bitmap->retain();
    clearTransparent();
}

cFilterArea::cFilterArea(int x, int y, int width, int height, int r, int g, int b)
    : cGUIArea(x, y, width, height), red(r), green(g), blue(b) {
    clearTransparent();
}

cFilterArea::~cFilterArea() {
    if (bitmap != nullptr) bitmap->release();
}

int cFilterArea::draw(int px, int py, void* data, int id) {
    auto* canvas = static_cast<cWindow*>(data);
    // Must run before the base draw, which resets needsRedraw.
    if (needsRedraw && canvas != nullptr) {
        if (bitmap != nullptr)
            bitmap->drawClipped(px + x, py + y, dirtyRect, canvas);
        else
            canvas->fillRect(dirtyRect, red, green, blue);
    }
    return cGUIArea::draw(px, py, data, id);
}

} // namespace GUI
