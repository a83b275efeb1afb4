// The SHOWMORE toggle of the main window: it grows the window so that the information strip
// below the main screen shows, and shrinks it again.
#pragma once

#include "gui/Action.h"
#include "gui/GUIButton.h"

class cShowMoreAction;
namespace GUI {
class cAbstractBitmap;
class cGUIArea;
class cWindow;
} // namespace GUI

// An action button with an on and an off pair of bitmaps; its state says which pair shows.
class cToggleButton : public GUI::cGUIActionButton {
public:
    // Registers itself as the action's button and starts off. All four bitmaps are retained.
    cToggleButton(int x, int y, GUI::cAbstractBitmap* onUp, GUI::cAbstractBitmap* onDown,
                  GUI::cAbstractBitmap* offUp, GUI::cAbstractBitmap* offDown,
                  cShowMoreAction* action);
    ~cToggleButton() override;

    // Non-zero shows the on pair.
    void setState(int s);
    int state() const { return toggleState; }

    GUI::cAbstractBitmap* onUp;
    GUI::cAbstractBitmap* onDown;
    GUI::cAbstractBitmap* offUp;
    GUI::cAbstractBitmap* offDown;
    unsigned char toggleState = 0;
};

class cShowMoreAction : public GUI::cGUIAction {
public:
    // Hides the strip at once; the extra height is what of the strip lies below the root.
    cShowMoreAction(GUI::cWindow* window, GUI::cGUIArea* root, GUI::cGUIArea* strip);
    // Flips the button and grows or shrinks the window, keeping its place on the screen.
    int execute() override;

    GUI::cWindow* window;
    GUI::cGUIArea* root;
    GUI::cGUIArea* strip;
    cToggleButton* button = nullptr; // the button that carries this action
    int extraHeight;
    bool expanded = false;

private:
    // The window at its place on the screen, as wide as the root and this high.
    void resizeInPlace(int height);
};
