/*
 * Draws up to four one-pixel lines just inside the widget's bounds, without calling the base draw.
 */
#include "gui/Frame.h"

#include "gui/Window.h"

namespace GUI {

cFrame::cFrame(int x, int y, int width, int height, int r, int g, int b)
    : cGUIObject(x, y, width, height), red(r), green(g), blue(b) {
    setTransparent();
}

// The object is read only here, so the frame does not follow later moves. An object at (10, 10) of
// 100 by 50 with inset 2 gives a frame at (12, 12) of 96 by 46.
cFrame::cFrame(cGUIObject* object, int inset, int r, int g, int b)
    : cFrame(object->x + inset, object->y + inset, object->width - 2 * inset,
             object->height - 2 * inset, r, g, b) {}

int cFrame::draw(int px, int py, void* data, int) {
    auto* canvas = static_cast<cWindow*>(data);
    if (canvas == nullptr) return 1;
    const int x0 = px + x, y0 = py + y, w = width, h = height;
    // Lines leave out their end point.
    if (top) canvas->drawLine(x0, y0, x0 + w, y0, red, green, blue);
    if (bottom) canvas->drawLine(x0, y0 + h - 1, x0 + w, y0 + h - 1, red, green, blue);
    if (left) canvas->drawLine(x0, y0, x0, y0 + h, red, green, blue);
    if (right) canvas->drawLine(x0 + w - 1, y0, x0 + w - 1, y0 + h, red, green, blue);
    return 1;
}

} // namespace GUI
