/*
 * Draws a bottom line and two sides in one colour on the window passed as data.
 */
#include "gui/Ledge.h"

#include "gui/Window.h"

namespace GUI {

cLedge::cLedge(int x, int y, int width, int height, int r, int g, int b)
    : cGUIObject(x, y, width, height), red(r), green(g), blue(b) {
    setTransparent();
}

int cLedge::draw(int px, int py, void* data, int) {
    auto* canvas = static_cast<cWindow*>(data);
    if (canvas == nullptr) return 1;
    const int x0 = px + x, y0 = py + y, w = width, h = height;
    // With y0 = 20 and h = 6 this line is at 26, while the rectangle's own rows are 20 to 25.
    canvas->drawLine(x0, y0 + h, x0 + w, y0 + h, red, green, blue);
    canvas->drawLine(x0, y0, x0, y0 + h, red, green, blue);
    canvas->drawLine(x0 + w, y0, x0 + w, y0 + h, red, green, blue);
    return 1;
}

} // namespace GUI
