// The BASIC and ADVANCED tabs of the panel: each tab button carries the action that shows its
// page, and knows the other tab's action.
#pragma once

#include "gui/Action.h"
#include "gui/GUIButton.h"

namespace GUI {
class cAbstractBitmap;
class cGUIArea;
class cGUIObject;
} // namespace GUI

class cPanelTabButton;

class cTabAction : public GUI::cGUIAction {
public:
    explicit cTabAction(GUI::cGUIObject* page) : GUI::cGUIAction(true), page_(page) {}
    int execute() override { return 0; }

    GUI::cGUIObject* getPage() const { return page_; }
    cPanelTabButton* button() const { return button_; }
    void setButton(cPanelTabButton* button) { button_ = button; }

private:
    GUI::cGUIObject* page_;
    cPanelTabButton* button_ = nullptr;
};

// Shows its page and hides the other tab's; while its page is shown it is disabled, so a click
// on the selected tab does nothing.
class cPanelSwitchAction : public cTabAction {
public:
    cPanelSwitchAction(GUI::cGUIArea* root, GUI::cGUIObject* page, bool enabled);
    int execute() override;

    GUI::cGUIArea* root() const { return root_; }

private:
    GUI::cGUIArea* root_;
};

class cPanelTabButton : public GUI::cGUIActionButton {
public:
    // Registers itself as its action's button; the peer is the other tab's action.
    cPanelTabButton(int x, int y, GUI::cAbstractBitmap* up, GUI::cAbstractBitmap* down,
                    cTabAction* action, cTabAction* peer);
    ~cPanelTabButton() override;

    cTabAction* peer() const { return peer_; }

private:
    cTabAction* peer_; // retained
};
