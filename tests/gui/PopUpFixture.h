// A pop-up of the three fixture thumbnails in a dialog, as the filter panels build one; shared
// by the pop-up tests and the display tests.
#pragma once

#include "GuiTest.h"
#include "fixtures/FixtureArt.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/GUIButton.h"
#include "gui/PopUp.h"
#include "platform/Surface.h"

#include <string>

inline GUI::cBitmap* thumbnail(int k, bool down) {
    const std::string name = "POPUP" + std::to_string(k + 1) + (down ? "_DOWN" : "_UP");
    return new GUI::cBitmap(name.c_str(), 0);
}

inline platform::Pixel pixelOf(fixture::Rgb c) {
    return platform::makePixel(c.r, c.g, c.b);
}

// A pop-up of the three fixture thumbnails, values 0 to 2, bound to `parameter` and previewing
// on hover, as the filter panels build it.
struct PopUpFixture {
    explicit PopUpFixture(int initial = 2) {
        add(bound, "%v", &parameter);
        popUp = new GUI::cFilterPopUp(19, 40, 199, 26, "Method", initial, bound, false);
        for (int k = 0; k < 3; ++k) {
            items[k] = popUp->addItem(thumbnail(k, false), thumbnail(k, true), k, bound);
            items[k]->setFireOnEnter();
        }
    }
    int parameter = -1;
    LoggingReloader* bound = new LoggingReloader(); // retained by the pop-up
    GUI::cFilterPopUp* popUp;
    GUI::cGUIActionButton* items[3];
};

// The pop-up alone on a panel of a dialog owned by a host window. The selector lies at
// (113, -1) in the pop-up, (132, 39) in the window.
struct PopUpDialog {
    static constexpr int selectorX = 19 + 113, selectorY = 40 - 1;
    explicit PopUpDialog(int initial) : fixture(initial) { root->addChild(fixture.popUp); }
    ~PopUpDialog() { delete root; }
    HostWindow host;
    PopUpFixture fixture;
    GUI::cFilterArea* root = new GUI::cFilterArea(0, 0, 300, 200, 230, 230, 230);
    GUI::cDialogModalWindow dialog{root, &host.window};
};
