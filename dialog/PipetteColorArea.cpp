/*
 * Lays out a caption, a colour swatch and a pipette button, and draws a line under the caption.
 * The constructor makes the swatch the pipette action's target, so of several controls sharing one
 * action the last made receives the picked colour. Drawing and releases go to the base area,
 * except for the release of a pressed pipette button, which is passed straight to it.
 */
#include "dialog/PipetteColorArea.h"

#include "dialog/ColorSwatchButton.h"
#include "dialog/PipetteAction.h"
#include "gui/Bitmap.h"
#include "gui/FilterText.h"
#include "gui/Frame.h"
#include "gui/GUIButton.h"
#include "gui/Window.h"

#include <string>

namespace {

constexpr int kCaptionWidth = 120, kCaptionHeight = 10;
constexpr int kFontHeight = 12;
constexpr int kNormalWeight = 400;
constexpr int kLeftAnchored = 5;
// The base line runs below the caption, this far from the area's top, and stops short of its
// right end; its tick rises this high.
constexpr int kBaseLine = 18, kTickHeight = 6, kLineShort = 10;

// A static inside a function is made on first use, so the name can be set even from another file's
// static initialisation.
std::string& fontName() {
    static std::string name = "Arial";
    return name;
}

} // namespace

void cPipetteColorArea::setDefaultFontName(const char* name) {
    fontName() = name != nullptr ? name : "";
}

const char* cPipetteColorArea::defaultFontName() {
    return fontName().c_str();
}

cPipetteColorArea::cPipetteColorArea(int x, int y, int right, int height, int swatchWidth,
                                     int swatchHeight, int* red, int* green, int* blue,
                                     const char* captionText, GUI::cIntReloader* reloader,
                                     cPipetteAction* action)
    : GUI::cGUIArea(x + 7, y, right - x - 3, height), pipetteAction(action) {
    auto* pipetteUp = new GUI::cBitmap("PIPETTE_UP", 0);
    auto* pipetteDown = new GUI::cBitmap("PIPETTE_DOWN", 0);
    const int pw = GUI::widthOf(pipetteUp);

    caption = new GUI::cFilterText(0, 0, kCaptionWidth, kCaptionHeight,
                                   captionText != nullptr ? captionText : "", defaultFontName(),
                                   kFontHeight, kNormalWeight, kLeftAnchored);
    // Positions count from the area's left edge, x + 7. With x 10, right 230, a pipette 16 wide
    // and a swatch 40 wide, the swatch spans 159 to 199 and the pipette 201 to 217, which is the
    // area's width.
    swatch = new cColorSwatchButton(right - pw - x - swatchWidth - 5, 1, swatchWidth, swatchHeight,
                                    red, green, blue, reloader);
    pipetteButton =
        new GUI::cGUIActionButton(right - pw - x - 3, 0, pipetteUp, pipetteDown, action);
    // The press arms the pipette; the next press picks.
    pipetteButton->setFireOnPress();
    if (action != nullptr) action->setTarget(swatch);

    addChild(caption);
    addChild(swatch);
    addChild(new GUI::cFrame(swatch, -2, 0, 0, 0));
    addChild(pipetteButton);
    addChild(new GUI::cFrame(pipetteButton, -1, 0, 0, 0));
}

int cPipetteColorArea::onButtonUp(int px, int py, void* data, int id) {
    if (id != GUI::evLeftUp || pressed != pipetteButton || !(state & stateVisible))
        return GUI::cGUIArea::onButtonUp(px, py, data, id);
    // The base class is not called for this release, so the press is forgotten here. The point is
    // made relative to the area, the button's parent.
    pressed = nullptr;
    return pipetteButton->onButtonUp(px - x, py - y, data, id);
}

int cPipetteColorArea::draw(int px, int py, void* data, int id) {
    caption->updateSize();
    const int result = GUI::cGUIArea::draw(px, py, data, id);
    if (auto* canvas = static_cast<GUI::cWindow*>(data)) {
        const int ax = px + x, ay = py + y + kBaseLine;
        canvas->drawLine(ax, ay, ax + width - kLineShort, ay, 0, 0, 0);
        canvas->drawLine(ax, ay, ax, ay - kTickHeight, 0, 0, 0);
    }
    return result;
}
