#include "dialog/ColorSwatchButton.h"

#include "gui/IntReloader.h"
#include "gui/Window.h"
#include "kernel/Host.h"
#include "kernel/PixelBlock.h"

#include <algorithm>

cColorPickAction::cColorPickAction(int* red, int* green, int* blue, GUI::cIntReloader* reloader)
    : red(red), green(green), blue(blue), snapshot(current()) {
    GUI::replaceHeld(this->reloader, reloader);
}

cColorPickAction::~cColorPickAction() {
    GUI::replaceHeld(reloader, nullptr);
}

int cColorPickAction::execute() {
    return reloader != nullptr ? reloader->execute() : 0;
}

int cColorPickAction::handle(int x, int y, void* data, int id) {
    if (id != GUI::evLeftDown) return 0;
    int components[3] = {*red, *green, *blue};
    if (cHost* host = kernelHost()) host->pickColor(components);
    // The fields are saved and replayed limited to 0..255: a host answering beyond that must
    // not show a colour that a replay would not give.
    *red = std::clamp(components[0], 0, 255);
    *green = std::clamp(components[1], 0, 255);
    *blue = std::clamp(components[2], 0, 255);
    // A cancelled picker gives back the colour it was given: nothing to redraw.
    if (current() == snapshot) return 0;
    snapshot = current();
    return reloader != nullptr ? reloader->handle(x, y, data, id) : 0;
}

bool cColorPickAction::hasChanged() {
    if (current() == snapshot) return false;
    snapshot = current();
    return true;
}

cColorSwatchButton::cColorSwatchButton(int x, int y, int width, int height, int* red, int* green,
                                       int* blue, GUI::cIntReloader* reloader)
    : GUI::cGUIActionButton(x, y, width, height, new cColorPickAction(red, green, blue, reloader)),
      red(red), green(green), blue(blue) {
    setFireOnPress();
    // Without bitmaps a button paints nothing; the swatch paints its colour.
    enablePainting();
}

int cColorSwatchButton::draw(int px, int py, void* data, int id) {
    if (auto* canvas = static_cast<GUI::cWindow*>(data)) {
        const int x0 = px + x, y0 = py + y;
        canvas->fillRect(x0, y0, x0 + width, y0 + height, *red, *green, *blue);
    }
    return GUI::cGUIActionButton::draw(px, py, data, id);
}

void cColorSwatchButton::setColor(int r, int g, int b) {
    *red = r;
    *green = g;
    *blue = b;
}
