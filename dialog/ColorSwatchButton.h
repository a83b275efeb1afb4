// The swatch of a colour control: a button filled with the colour of three int fields (red,
// green, blue) that opens the host's colour picker when pressed.
#pragma once

#include "gui/Action.h"
#include "gui/GUIButton.h"

#include <array>

namespace GUI {
class cIntReloader;
}

// Asks the host's colour picker on a left press and writes the answer into the fields; a new
// colour redraws the reloader's views.
class cColorPickAction : public GUI::cGUIAction {
public:
    // The reloader is retained; it may be null.
    cColorPickAction(int* red, int* green, int* blue, GUI::cIntReloader* reloader);
    ~cColorPickAction() override;

    // Redraws the reloader's views.
    int execute() override;
    int handle(int x, int y, void* data, int id) override;
    // Whether the fields changed since the last look; takes them as seen.
    bool hasChanged() override;

    int* red;
    int* green;
    int* blue;
    std::array<int, 3> snapshot;
    GUI::cIntReloader* reloader = nullptr;

private:
    std::array<int, 3> current() const { return {*red, *green, *blue}; }
};

class cColorSwatchButton : public GUI::cGUIActionButton {
public:
    cColorSwatchButton(int x, int y, int width, int height, int* red, int* green, int* blue,
                       GUI::cIntReloader* reloader);

    // The colour, then the button's look.
    int draw(int x, int y, void* data, int id) override;
    void setColor(int r, int g, int b);

    int* red;
    int* green;
    int* blue;
};
