// The colour control of the filters with a colour parameter: a caption, a swatch of the colour
// that opens the host's colour picker, and the pipette button that arms the main window's
// pipette with this swatch as its target.
#pragma once

#include "gui/GUIArea.h"

class cColorSwatchButton;
class cPipetteAction;
namespace GUI {
class cFilterText;
class cGUIActionButton;
class cIntReloader;
} // namespace GUI

class cPipetteColorArea : public GUI::cGUIArea {
public:
    // At (x + 7, y), reaching to `right`; red, green and blue are the component's colour fields
    // and the reloader redraws what shows them. The pipette action may be null.
    cPipetteColorArea(int x, int y, int right, int height, int swatchWidth, int swatchHeight,
                      int* red, int* green, int* blue, const char* caption,
                      GUI::cIntReloader* reloader, cPipetteAction* pipetteAction);

    // The caption's face for every colour control made afterwards; the name is copied.
    static void setDefaultFontName(const char* name);
    static const char* defaultFontName();

    // The children, then a black base line with a tick at its left end.
    int draw(int x, int y, void* data, int id) override;
    // The press on the pipette button arms the pipette, which from then on holds the window's
    // releases back from widgets; the button still takes the release of that press, so that it
    // is not left drawn pressed.
    int onButtonUp(int x, int y, void* data, int id) override;
    cColorSwatchButton* swatchButton() const { return swatch; }

    cColorSwatchButton* swatch;
    cPipetteAction* pipetteAction; // not owned
    GUI::cFilterText* caption;
    GUI::cGUIActionButton* pipetteButton;
};
