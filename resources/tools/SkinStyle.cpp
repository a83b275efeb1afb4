/*
 * Draws the surfaces, texts, buttons and icons from which the skin's pictures are put together.
 * Each function paints straight onto the canvas it is given and keeps no state, so the order of
 * calls decides what ends up on top. Larger pieces build on smaller ones: buttons and tabs fill a
 * body, add a rim and hand the label to centredText, while linkButton combines icon with text.
 */
#include "resources/tools/SkinStyle.h"

#include <algorithm>
#include <cmath>

namespace skin {

namespace {

constexpr float kPi = 3.14159265f;

// Splits the hue circle into six sectors and blends within one. Hue 0.25 gives 1.5, so sector 1 at
// its middle; with s 0.62 and v 0.95 the result is about (0.66, 0.95, 0.36). The hue must not be
// negative, because fmod keeps the sign; whole turns drop out.
Color hsv(float h, float s, float v) {
    h = std::fmod(h, 1.0f) * 6;
    int i = int(h);
    float f = h - float(i), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return Color{v, t, p, 1};
    case 1:
        return Color{q, v, p, 1};
    case 2:
        return Color{p, v, t, 1};
    case 3:
        return Color{p, q, v, 1};
    case 4:
        return Color{t, p, v, 1};
    default:
        return Color{v, p, q, 1};
    }
}

} // namespace

// The gradient is 480 rows long whatever the canvas height. With top 60 it runs from row -60 to
// row 420, so the first row is already an eighth of the way down.
void chrome(Canvas& c, int top) {
    c.fill(verticalGradient(float(-top), kChromeTop, float(480 - top), kChromeBottom));
}

void windowEdge(Canvas& c, bool top, bool bottom) {
    int w = c.width(), h = c.height();
    if (top) {
        c.fillRect(1, 1, w - 1, 2, solid(withAlpha(kHighlight, 0.7f)));
        c.fillRect(0, 0, w, 1, solid(kEdge));
    }
    if (bottom) c.fillRect(0, h - 1, w, h, solid(kEdge));
    // The sides are drawn whatever the flags say, and last, so they run unbroken from top to
    // bottom.
    c.fillRect(0, 0, 1, h, solid(kEdge));
    c.fillRect(w - 1, 0, w, h, solid(kEdge));
}

void card(Canvas& c, float x0, float y0, float x1, float y1, float radius, Color fill) {
    c.fillSoft(roundRect(x0, y0 + 2, x1, y1 + 2, radius), kShadow, 4);
    c.fillShape(roundRect(x0, y0, x1, y1, radius), solid(fill));
}

// Centres on the height of a capital and ignores descenders, so labels with and without them share
// a baseline. With capitals 8 pixels high and cy 20 the baseline is 24.
void centredText(Canvas& c, const Typeface& face, const std::string& text, int size,
                 const Color& color, float cx, float cy) {
    int x = int(std::lround(cx - face.measure(text, size) / 2.0f));
    int baseline = int(std::lround(cy + face.capHeight(size) / 2.0f));
    face.draw(c, x, baseline, text, size, color);
}

void wordmark(Canvas& c, const Fonts& f, int x, int baseline, int size) {
    f.bold.draw(c, x, baseline, "tintora", size, kText);
    // The gap and the version's size scale with the name: at size 30 the gap is 6 pixels and the
    // version is set at 16, since 16.5 is cut by integer division.
    int versionX = x + f.bold.measure("tintora", size) + size / 5;
    f.regular.draw(c, versionX, baseline, "2.0", size * 11 / 20, kAccent);
}

void hueRing(Canvas& c, float cx, float cy, float radius, float width) {
    c.fillShape(ring(cx, cy, radius, width), [=](float x, float y) {
        // atan2 gives -0.5 to 0.5 of a turn, and adding 0.75 keeps the hue positive, as hsv needs.
        // Since y grows downwards, red falls at the bottom of the ring.
        float turn = std::atan2(y - cy, x - cx) / (2 * kPi) + 0.75f;
        return hsv(turn, 0.62f, 0.95f);
    });
}

void toneStrip(Canvas& c, int x0, int y0, int x1, int y1) {
    c.fillRect(x0, y0, x1, y1, horizontalGradient(float(x0), rgb(0x000000), float(x1), kWhite));
    // The frame's rectangle is one pixel larger on each side, so it does not cover the ends of the
    // gradient. Callers must leave that pixel free.
    c.fillShape(inner(roundRect(float(x0 - 1), float(y0 - 1), float(x1 + 1), float(y1 + 1), 0), 1),
                solid(kInkFaint));
}

void pushButton(Canvas& c, const Fonts& f, const std::string& label, Tone tone, bool pressed,
                int size, int top) {
    float w = float(c.width()), y0 = float(top), h = float(c.height()) - y0;
    // On a very low button the radius shrinks to half the height, so the corners cannot overlap.
    float r = std::min(4.0f, h / 2);
    Color upper, lower, border, text;
    if (tone == Tone::Primary) {
        upper = pressed ? kAccentDark : mix(kAccent, kWhite, 0.12f);
        lower = pressed ? kAccentDark : kAccent;
        border = kAccentDark;
        text = kWhite;
    } else {
        upper = pressed ? kControlPressed : mix(kControl, kWhite, 0.05f);
        lower = pressed ? kControlPressed : kControl;
        border = kControlBorder;
        text = pressed ? kSoftText : kText;
    }
    Shape body = roundRect(0, y0, w, y0 + h, r);
    c.fillShape(body, verticalGradient(y0, upper, y0 + h, lower));
    c.fillShape(inner(body, 1), solid(border));
    // The light line under the top rim makes the button look raised. It is left out when pressed,
    // and the label moves down one pixel instead.
    if (!pressed)
        c.fillShape(roundRect(r, y0 + 1, w - r, y0 + 2, 0), solid(withAlpha(kWhite, 0.10f)));
    const Typeface& face = tone == Tone::Primary ? f.bold : f.regular;
    centredText(c, face, label, size, text, w / 2, y0 + h / 2 + (pressed ? 1 : 0));
}

void icon(Canvas& c, Icon which, float cx, float cy, const Color& color) {
    switch (which) {
    case Icon::Gear: {
        // A shape gives the signed distance to its outline, negative inside. The angle is scaled
        // to eight steps a turn: within 0.15 of a whole step the radius is 5.2, beyond about 0.32
        // it is 3.6, with a slope between.
        Shape gear = [=](float x, float y) {
            float a = std::atan2(y - cy, x - cx) * 8 / (2 * kPi);
            float tooth = std::clamp(std::fabs(a - std::round(a)) * 6 - 0.9f, 0.0f, 1.0f);
            return std::hypot(x - cx, y - cy) - (5.2f - 1.6f * tooth);
        };
        c.fillShape(subtract(gear, circle(cx, cy, 1.7f)), solid(color));
        break;
    }
    case Icon::Reset: {
        // Turning back: the arrow runs anticlockwise from its upper right end.
        float a0 = -0.3f * kPi, a1 = 1.15f * kPi, r = 4.2f;
        c.fillShape(arc(cx, cy, r, 1.4f, a0, a1), solid(color));
        float ex = cx + r * std::cos(a0), ey = cy + r * std::sin(a0);
        // Angles grow clockwise on the canvas, so travelling anticlockwise is the negated
        // derivative of (cos, sin). The arrow's tip lies 2.6 ahead of the arc's end and its base
        // 0.8 behind it.
        float dx = std::sin(a0), dy = -std::cos(a0); // direction of travel
        float nx = std::cos(a0), ny = std::sin(a0);  // outward
        c.fillPolygon({{ex + dx * 2.6f, ey + dy * 2.6f},
                       {ex + nx * 2.6f - dx * 0.8f, ey + ny * 2.6f - dy * 0.8f},
                       {ex - nx * 2.6f - dx * 0.8f, ey - ny * 2.6f - dy * 0.8f}},
                      solid(color));
        break;
    }
    case Icon::ChevronDown:
    case Icon::ChevronUp: {
        // The sign mirrors the chevron: with 1 the arms meet 1.75 below the centre, with -1 the
        // same distance above.
        float s = which == Icon::ChevronDown ? 1.0f : -1.0f;
        c.fillShape(capsule(cx - 3.5f, cy - 1.75f * s, cx, cy + 1.75f * s, 0.75f), solid(color));
        c.fillShape(capsule(cx + 3.5f, cy - 1.75f * s, cx, cy + 1.75f * s, 0.75f), solid(color));
        break;
    }
    }
}

void linkButton(Canvas& c, const Fonts& f, Icon which, const std::string& label, bool pressed) {
    float w = float(c.width()), h = float(c.height());
    // When not pressed no background is painted, so the backdrop stays visible behind the icon and
    // label.
    if (pressed) c.fillShape(roundRect(0, 0, w, h, 3), solid(kControlPressed));
    Color color = pressed ? kText : kSoftText;
    icon(c, which, 9, h / 2, pressed ? kAccent : color);
    f.regular.draw(c, 20, int(std::lround(h / 2 + f.regular.capHeight(11) / 2.0f)), label, 11,
                   color);
}

void tab(Canvas& c, const Fonts& f, const std::string& label, bool selected) {
    float w = float(c.width()), h = float(c.height());
    // The pill begins at row 1, so the label is centred on (1 + h) / 2 rather than h / 2.
    Shape pill = roundRect(0, 1, w, h, 4);
    if (selected) {
        c.fillShape(pill, verticalGradient(1, mix(kAccent, kWhite, 0.1f), h, kAccent));
        centredText(c, f.bold, label, 11, kWhite, w / 2, (1 + h) / 2);
    } else {
        c.fillShape(pill, solid(kControlPressed));
        c.fillShape(inner(pill, 1), solid(kControl));
        centredText(c, f.regular, label, 11, kSoftText, w / 2, (1 + h) / 2);
    }
}

} // namespace skin
