// The four clipping-zone values of the advanced page, each shown by a text that brings the
// shared statistics up to date when it is laid out after a parameter change.
#pragma once

#include "gui/Action.h"

#include <memory>
#include <string>

class cComponentAction;
class cHistogramStatistics;
class cPixelBlock;
namespace GUI {
class cFilterText;
}

// One zone value of the statistics, per mille.
class cHistogramZoneValue {
public:
    explicit cHistogramZoneValue(cHistogramStatistics* statistics) : statistics_(statistics) {}
    virtual ~cHistogramZoneValue() = default;
    virtual int value() = 0;
    // Clears the statistics' histogram.
    virtual void reset();

protected:
    cHistogramStatistics* statistics_;
};

class cSpecularZoneValue : public cHistogramZoneValue {
public:
    using cHistogramZoneValue::cHistogramZoneValue;
    int value() override;
};

class cHighlightDetailZoneValue : public cHistogramZoneValue {
public:
    using cHistogramZoneValue::cHistogramZoneValue;
    int value() override;
};

class cPureBlackZoneValue : public cHistogramZoneValue {
public:
    using cHistogramZoneValue::cHistogramZoneValue;
    int value() override;
};

class cShadowDetailZoneValue : public cHistogramZoneValue {
public:
    using cHistogramZoneValue::cHistogramZoneValue;
    int value() override;
};

// Installed on a value text for the dirty and relayout events: on relayout it re-renders the
// statistics when needed and shows the zone's value as a percentage with one decimal; then the
// text handles the event as it would without it.
class cZoneValueText : public GUI::cGUISlotAction {
public:
    // Retains the action; takes the sample (null when none could be read: the value stays 0)
    // and the zone value.
    cZoneValueText(GUI::cFilterText* text, cComponentAction* action, cPixelBlock* sample,
                   cHistogramZoneValue* zone, const char* units);
    ~cZoneValueText() override;

    int invoke(int x, int y, void* data, int id) override;

private:
    GUI::cFilterText* text_;
    cComponentAction* action_;
    std::unique_ptr<cPixelBlock> sample_;
    std::unique_ptr<cHistogramZoneValue> zone_;
    std::string units_;
};
