/*
 * Turns drags, track clicks, typed numbers and reloads into one stored position, from which the
 * thumb's pixel and the field's number are derived. Drags and clicks arrive as pixels in
 * moveToward, numbers in typed, and bound values in onReload. All of them clamp through
 * setPosition, which changes the position but leaves the thumb where it is and answers how far it
 * has to move; the caller must apply that movement. Changes by the user are reported to the
 * reloader, while onReload just reads from it.
 */
#include "gui/FilterSlider.h"

#include "gui/FilterIntEdit.h"
#include "gui/GUIButton.h"
#include "gui/SliderIntReloader.h"
#include "gui/Window.h"

#include <algorithm>
#include <climits>
#include <string>

namespace GUI {

namespace {

// A function-local static exists from the first call on, whatever the order of static
// initialisation. Sliders already made keep their face when this changes, since cFont stores its
// own copy.
std::string& sliderFace() {
    static std::string face = "Arial";
    return face;
}
constexpr int sliderFontWeight = 1;
constexpr int thumbTop = 16;

// The integer part, plus 1 when the fraction is at least one half.
int roundHalfUp(double u) {
    u = std::clamp(u, -1e6, 1e6); // far outside any slider; keeps the conversion defined
    // The conversion cuts toward zero: 3.75 gives 3 and the rest of 0.75 makes it 4, while -2.7
    // stays at -2. Negative results do no harm in moveToward, as setPosition turns them into
    // position 0.
    int whole = int(u);
    if (u - whole >= 0.5) ++whole;
    return whole;
}

int clampToInt(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

void setSliderFontFace(const char* face) {
    // A null pointer becomes an empty name, because a std::string must not be assigned from null.
    sliderFace() = face != nullptr ? face : "";
}

cGUISlider::cGUISlider(int x, int y, int width, int height, int n, int s, int p)
    : cGUIArea(x, y, width, height), positions(std::max(n, 1)), step(std::max(s, 1)), position(p) {}

void cGUISlider::setPositions(int n) {
    n = std::max(n, 1);
    if (position >= n) position = n - 1;
    positions = n;
}

int cFilterSliderAction::handle(int x, int y, void* data, int id) {
    if (id == evMouseMove) return slider->drag(x, y, data, id);
    // Relies on the ids of the button events lying together between evLeftUp and evRightDown.
    if (id >= evLeftUp && id <= evRightDown) return slider->onThumbButton(x, y, data, id);
    return 0;
}

int cFilterSliderActionArea::handle(int x, int y, void* data, int id) {
    // Half a thumb is taken off so that the thumb's centre lands on the click: x = 20 with a thumb
    // of 15 asks for pixel 12.5.
    slider->moveToward(x - slider->thumbSize * 0.5, x, y, data, id);
    return 0;
}

void cFilterSliderActionEdit::setValue(int v) {
    slider->typed(v);
}

cFilterSlider::cFilterSlider(int x, int y, int width, int height, int n, int s, int initialValue,
                             const char* captionText, const char* units,
                             cSliderIntReloader* sliderReloader, int min, bool ticks, int scale)
    : cGUISlider(x, y, width, height, n, s, initialValue), flags(ticks ? 3 : 2), minimum(min) {
    // The thumb is still null here, so this only sets the clamped position; the thumb is then
    // created at the matching pixel.
    setPosition(initialValue);
    const int T = thumbSize;
    const char* face = sliderFace().c_str();
    thumb =
        new cGUIMoveButton(pixelOffset(position), thumbTop, T, T, new cFilterSliderAction(this));
    // Children added earlier lie on top. The track spans the whole slider, so it has to come after
    // the thumb and the field or it would take their clicks.
    addChild(thumb);
    track = new cGUIActionButton(0, 0, width, height, new cFilterSliderActionArea(this));
    // The field shows the clamped value, as the thumb does.
    const int shown = getValue() / step;
    edit = new cFilterIntEdit(width - T / 2, 0, width / 2 - T / 2 - 1, 12, shown, minimum / step,
                              (positions + minimum) / step - 1,
                              new cFilterSliderActionEdit(this, step), face, sliderFontWeight,
                              units, 6, scale);
    addChild(edit);
    edit->setTabStop();
    edit->setValue(shown);
    addChild(track);
    caption = new cFilterText(T / 2, 0, width - width / 6, 12, "", face, defaultTextHeight,
                              sliderFontWeight, 5);
    caption->setTransparent();
    addChild(caption);
    caption->setText("%s", captionText);
    replaceHeld(reloader, sliderReloader);
}

cFilterSlider::~cFilterSlider() {
    replaceHeld(reloader, nullptr);
}

double cFilterSlider::pixelsPerPosition() const {
    if (positions < 2) return 0; // a single position sits at the start
    // The last position puts the thumb at width - thumbSize + 1. A width of 214 and 101 positions
    // give 200 / 100 = 2 pixels each.
    return double(width - thumbSize + 1) / (positions - 1);
}

int cFilterSlider::pixelOffset(int p) const {
    // Fractions are cut off: 200 pixels over 4 positions are 66.67 each, so position 2 lands at
    // 133.
    return int(pixelsPerPosition() * p);
}

// Values inside the range are kept even between steps. One beyond the end falls back to the last
// multiple of step: 96 positions with step 10 give 10 * (95 / 10) = 90, not 95. The offset is a
// long long so that the subtraction cannot overflow.
int cFilterSlider::setPosition(int value) {
    const long long offset = 1LL * value - minimum;
    if (offset >= 0 && offset < positions)
        position = int(offset);
    else if (offset < 0)
        position = 0;
    else
        position = step * ((positions - 1) / step);
    return thumb != nullptr ? pixelOffset(position) - thumb->x : 1;
}

void cFilterSlider::followPosition(int oldPosition, int movement) {
    if (position == oldPosition) return;
    thumb->moveBy(movement, 0);
    edit->setValue(getValue() / step);
}

void cFilterSlider::moveToward(double pixels, int x, int y, void* data, int id) {
    const int oldPosition = position;
    const double perPosition = pixelsPerPosition();
    // At 2 pixels per position, 12.5 pixels make 6.25 and so position 6. A slider with a single
    // position has 0 pixels per position and must not divide by it.
    const int target = perPosition > 0 ? roundHalfUp(pixels / perPosition) : 0;
    const int movement = setPosition(clampToInt(1LL * target + minimum));
    // Decided by position: on a slider with more positions than pixels a new value may leave
    // the thumb on the same pixel.
    if (position == oldPosition) return;
    followPosition(oldPosition, movement);
    if (reloader != nullptr) reloader->handleWithValue(x, y, data, id, getValue());
    invalidate(false);
}

int cFilterSlider::drag(int dx, int dy, void* data, int id) {
    // With a thumb of 15 this comes to thumb->x + dx - 0.5. From pixel 8, at 2 pixels per
    // position, a dx of 1 gives 4.25 and stays on position 4; a dx of 2 gives 4.75 and moves to 5.
    moveToward(thumbSize / 2 + thumb->x + dx - thumbSize * 0.5, dx, dy, data, id);
    return 1;
}

int cFilterSlider::onThumbButton(int x, int y, void* data, int id) {
    if (reloader != nullptr) reloader->handleWithValue(x, y, data, id, getValue());
    return 0;
}

void cFilterSlider::typed(int v) {
    const int oldPosition = position;
    // The field counts in steps: 7 with step 10 asks for the value 70.
    const int movement = setPosition(clampToInt(1LL * v * step));
    if (position != oldPosition) thumb->moveBy(movement, 0);
    if (reloader != nullptr) reloader->setValue(getValue()); // live whatever the buttons say
    // Written back even when the position is unchanged, so that an entry out of range is replaced
    // by the clamped number.
    edit->setValue(getValue() / step);
    invalidate(false);
}

int cFilterSlider::onButtonUp(int x, int y, void* data, int id) {
    const int result = cGUIArea::onButtonUp(x, y, data, id);
    if (reloader != nullptr) reloader->handleWithValue(x, y, data, id, getValue());
    return result;
}

// Takes the place of the area's broadcast, so the children do not receive the reload;
// followPosition updates thumb and field instead.
int cFilterSlider::onReload(int, int, void*, int) {
    const int oldPosition = position;
    const int movement = setPosition(reloader != nullptr ? reloader->getValue() : 0);
    if (position != oldPosition) {
        followPosition(oldPosition, movement);
        invalidate(false);
    }
    return 0;
}

int cFilterSlider::draw(int px, int py, void* data, int id) {
    auto* canvas = static_cast<cWindow*>(data);
    if (canvas != nullptr && thumb != nullptr) {
        const int T = thumbSize, half = T / 2;
        const int X = px + x, Y = py + y;
        const int yT = Y + thumb->y - 1; // the row just above the thumb
        const auto tick = [&](int tx) { canvas->drawLine(tx, yT, tx, yT - 4, 0, 0, 0); };
        const int end = X + half + pixelOffset(positions - 1);
        tick(X + half);
        tick(end);
        canvas->drawLine(X + half, yT, end, yT, 0, 0, 0);
        const int tx = X + thumb->x, ty = Y + thumb->y;
        const platform::Point outline[4] = {{tx, ty + half + 1},
                                            {tx + half - 1, ty + 2},
                                            {tx + half + 2, ty + 2},
                                            {tx + T, ty + half + 1}};
        canvas->fillPolygon(outline, 4, 0, 0, 0);
        canvas->drawLine(tx + half, ty + 1, tx + half, ty + 2 + T / 3, 0, 0, 0);
        // Paints over the lower part of the black line: with a thumb of 15, rows ty + 1 to ty + 3
        // stay black and ty + 4 to ty + 6 turn yellow.
        canvas->drawLine(tx + half, ty + 4, tx + half, ty + 2 + T / 3, 230, 230, 0);
        if (flags & flagTicks)
            for (int u = 0; u < positions; u += step) tick(X + half + pixelOffset(u));
    }
    return cGUIArea::draw(px, py, data, id);
}

} // namespace GUI
