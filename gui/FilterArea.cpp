#include "gui/FilterArea.h"

#include "gui/Bitmap.h"
#include "gui/Window.h"

namespace GUI {

namespace {
int bitmapWidth(cAbstractBitmap* b) {
    int w = 0, h = 0;
    if (b != nullptr) b->getSize(w, h);
    return w;
}
int bitmapHeight(cAbstractBitmap* b) {
    int w = 0, h = 0;
    if (b != nullptr) b->getSize(w, h);
    return h;
}
} // namespace

cFilterArea::cFilterArea(int x, int y, cAbstractBitmap* b)
    : cGUIArea(x, y, bitmapWidth(b), bitmapHeight(b)), bitmap(b) {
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
    if (needsRedraw && canvas != nullptr) {
        if (bitmap != nullptr)
            bitmap->drawClipped(px + x, py + y, dirtyRect, canvas);
        else
            canvas->fillRect(dirtyRect, red, green, blue);
    }
    return cGUIArea::draw(px, py, data, id);
}

} // namespace GUI
