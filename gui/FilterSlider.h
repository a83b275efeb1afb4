// Sliders: a caption, a track with a triangular thumb and a numeric entry field. The value is
// minimum + position; it is reported through a cSliderIntReloader, and the slider follows the
// bound value on reload.
#pragma once

#include "gui/GUIArea.h"
#include "gui/IntAction.h"

namespace GUI {

class cFilterIntEdit;
class cFilterSlider;
class cFilterText;
class cGUIActionButton;
class cGUIMoveButton;
class cSliderIntReloader;

class cGUISlider : public cGUIArea {
public:
    // positions below 1 count as 1, a step below 1 as 1.
    cGUISlider(int x, int y, int width, int height, int positions, int step, int position);

    // Keeps the position inside the new count.
    virtual void setPositions(int n);
    virtual void reserved() {}

    int positions;
    int step;
    int position;
};

// The thumb's action: moves drag, presses and releases report.
class cFilterSliderAction : public cGUIAction {
public:
    explicit cFilterSliderAction(cFilterSlider* slider) : slider(slider) {}
    int handle(int x, int y, void* data, int id) override;
    cFilterSlider* slider;
};

// The track's action: a click (on release) moves the thumb there.
class cFilterSliderActionArea : public cGUIAction {
public:
    explicit cFilterSliderActionArea(cFilterSlider* slider) : slider(slider) {}
    int handle(int x, int y, void* data, int id) override;
    cFilterSlider* slider;
};

// The numeric field's action: a typed value moves the thumb and is reported at once.
class cFilterSliderActionEdit : public cIntAction {
public:
    cFilterSliderActionEdit(cFilterSlider* slider, int step) : slider(slider), step(step) {}
    void setValue(int v) override;
    cFilterSlider* slider;
    int step;
};

class cFilterSlider : public cGUISlider {
public:
    enum Flags { flagTicks = 1, flagNumericField = 2 };

    // The thumb, the numeric field (right-aligned at width - thumbSize / 2), the track over the
    // whole slider and the caption; the slider reloader is retained. The caption is shown as
    // text, never read as a format.
    cFilterSlider(int x, int y, int width, int height, int positions, int step, int initialValue,
                  const char* caption, const char* units, cSliderIntReloader* sliderReloader,
                  int minimum, bool ticks, int scale);
    ~cFilterSlider() override;

    int draw(int x, int y, void* data, int id) override;
    // The pressed child gets the release, then the value is reported once more.
    int onButtonUp(int x, int y, void* data, int id) override;
    // Follows the reloader's value.
    int onReload(int x, int y, void* data, int id) override;

    // dx: how far the grab point has moved from the thumb's position.
    virtual int drag(int dx, int dy, void* data, int id);
    virtual int onThumbButton(int x, int y, void* data, int id);

    using cGUIObject::setPosition;
    // Takes a value, clamped to the range; answers the thumb's horizontal movement (1 while
    // there is no thumb yet).
    int setPosition(int value);
    // The pixel offset of a position.
    int pixelOffset(int p) const;
    int getValue() const { return minimum + position; }

    // Moves to the position nearest to `pixels` along the track and reports the value when the
    // position changed, whether or not the thumb moved a pixel.
    void moveToward(double pixels, int x, int y, void* data, int id);
    // The value typed into the numeric field, in steps.
    void typed(int v);

    int flags;
    int thumbSize = 15;
    cSliderIntReloader* reloader = nullptr; // retained
    cGUIMoveButton* thumb = nullptr;
    cGUIActionButton* track = nullptr;
    cFilterIntEdit* edit = nullptr;
    int minimum;
    cFilterText* caption = nullptr;

private:
    double pixelsPerPosition() const;
    void followPosition(int oldPosition, int movement);
};

// The face of the captions and numeric fields of sliders made afterwards ("Arial" until set).
void setSliderFontFace(const char* face);

} // namespace GUI
