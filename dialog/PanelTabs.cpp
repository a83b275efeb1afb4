/*
 * Switches the panel between two pages. A click runs the tab's action, which disables itself,
 * enables its peer, shows its page and hides the peer's; the two actions reach each other only
 * through their buttons.
 */
#include "dialog/PanelTabs.h"

#include "gui/GUIArea.h"

cPanelSwitchAction::cPanelSwitchAction(GUI::cGUIArea* root, GUI::cGUIObject* page, bool enabled)
    : cTabAction(page), root_(root) {
    this->enabled = enabled;
}

int cPanelSwitchAction::execute() {
    if (!enabled) return 0;
    cPanelTabButton* own = button();
    cTabAction* peer = own ? own->peer() : nullptr;
    disable();
    if (peer) peer->enable();
    if (getPage()) getPage()->show();
    if (peer && peer->getPage()) peer->getPage()->hide();
    cPanelTabButton* other = peer ? peer->button() : nullptr;
    // Either button may be null, as when the other tab was deleted unused; the pages have switched
    // by then all the same.
    for (cPanelTabButton* b : {own, other}) {
        if (b == nullptr) continue;
        b->swapBitmaps();
        b->invalidate(false);
    }
    if (getPage()) getPage()->invalidate(false);
    return 1;
}

cPanelTabButton::cPanelTabButton(int x, int y, GUI::cAbstractBitmap* up, GUI::cAbstractBitmap* down,
                                 cTabAction* action, cTabAction* peer)
    : GUI::cGUIActionButton(x, y, up, down, action), peer_(peer) {
    if (peer_) peer_->retain();
    if (action) action->setButton(this);
}

cPanelTabButton::~cPanelTabButton() {
    if (peer_) peer_->release();
    // The action may outlive this button as the other tab's peer.
    if (auto* own = static_cast<cTabAction*>(action); own && own->button() == this)
        own->setButton(nullptr);
}
