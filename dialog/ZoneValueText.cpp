/*
 * Shows one zone value of the shared histogram statistics in a text. On a relayout event, invoke
 * lets updateStatistics refresh the figures from the sample, with the zone's reset as the way to
 * clear them, then reads the value and sets the text. Other events go straight to the base class.
 */
#include "dialog/ZoneValueText.h"

#include "dialog/HistogramStatistics.h"
#include "gui/FilterText.h"
#include "kernel/PixelBlock.h"

void cHistogramZoneValue::reset() {
    statistics_->clear();
}

int cSpecularZoneValue::value() {
    return statistics_->specular;
}
int cHighlightDetailZoneValue::value() {
    return statistics_->highlightDetail;
}
int cPureBlackZoneValue::value() {
    return statistics_->pureBlack;
}
int cShadowDetailZoneValue::value() {
    return statistics_->shadowDetail;
}

cZoneValueText::cZoneValueText(GUI::cFilterText* text, cComponentAction* action,
                               cPixelBlock* sample, cHistogramZoneValue* zone, const char* units)
    : GUI::cGUISlotAction(text), text_(text), action_(action), sample_(sample), zone_(zone),
      units_(units ? units : "") {
    // Paired with the release in the destructor, so the action outlasts this object's use of it.
    action_->retain();
}

cZoneValueText::~cZoneValueText() {
    zone_.reset();
    sample_.reset();
    static_cast<GUI::cAction*>(action_)->release();
}

int cZoneValueText::invoke(int x, int y, void* data, int id) {
    if (id == GUI::evRelayout) {
        if (sample_) updateStatistics(*action_, *sample_, [this] { zone_->reset(); });
        // Per mille shown as a percentage: 125 reads 12.5%.
        text_->setText("%f%s", zone_->value() * 0.1, units_.c_str());
    }
    return GUI::cGUISlotAction::invoke(x, y, data, id);
}
