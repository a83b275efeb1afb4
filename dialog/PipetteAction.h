// The pipette of the main window: one action for every preview, whose target is the swatch of
// the filter's colour control. A filter without a colour control leaves it without a target.
#pragma once

#include "gui/Action.h"

class cColorSwatchButton;

class cPipetteAction : public GUI::cGUIAction {
public:
    explicit cPipetteAction(cColorSwatchButton* target) : target_(target) {}

    void setTarget(cColorSwatchButton* swatch) { target_ = swatch; }
    cColorSwatchButton* target() const { return target_; }

private:
    cColorSwatchButton* target_; // not owned
};
