// The look shared by every piece of the skin: colours, surfaces, buttons and small icons.
#pragma once

#include "resources/tools/Canvas.h"
#include "resources/tools/Typeface.h"

#include <string>

namespace skin {

struct Fonts {
    const Typeface& regular;
    const Typeface& bold;
};

// Dark chrome around light content surfaces: texts and controls drawn by the dialogs are black,
// so every place they go is light.
const Color kChromeTop = rgb(0x2a2f37);
const Color kChromeBottom = rgb(0x1c1f24);
const Color kEdge = rgb(0x0c0e11);
const Color kHighlight = rgb(0x454c57);
const Color kText = rgb(0xe9ecf0);
const Color kSoftText = rgb(0xc2c9d2);
const Color kMuted = rgb(0x8a939f);
const Color kAccent = rgb(0x2bb3a3);
const Color kAccentDark = rgb(0x1f8f82);
const Color kAccentPale = rgb(0xd9f2ee);
const Color kControl = rgb(0x363c46);
const Color kControlPressed = rgb(0x2b3038);
const Color kControlBorder = rgb(0x4a525e);
const Color kWhite = rgb(0xffffff);
const Color kSurface = rgb(0xf2f4f6);
const Color kHairline = rgb(0xdde1e6);
const Color kInk = rgb(0x30363f);
const Color kInkFaint = rgb(0xbcc2ca);
const Color kShadow = rgb(0x000000, 0.45f);

// The chrome gradient of a window whose top row lies at row `top` of the main screen.
void chrome(Canvas& c, int top = 0);
// A one-pixel dark outline on the chosen sides, with a faint highlight under the top edge.
void windowEdge(Canvas& c, bool top, bool bottom);
// A light content card with rounded corners and a soft shadow beneath.
void card(Canvas& c, float x0, float y0, float x1, float y1, float radius, Color fill = kWhite);

void centredText(Canvas& c, const Typeface& face, const std::string& text, int size,
                 const Color& color, float cx, float cy);
// "tintora 2.0" with its baseline at y.
void wordmark(Canvas& c, const Fonts& f, int x, int baseline, int size);
// A ring of all hues: the product's mark.
void hueRing(Canvas& c, float cx, float cy, float radius, float width);
// Black to white, framed: the tonal axis under a histogram.
void toneStrip(Canvas& c, int x0, int y0, int x1, int y1);

enum class Tone { Primary, Neutral };
// A labelled push button filling the canvas below its first `top` rows.
void pushButton(Canvas& c, const Fonts& f, const std::string& label, Tone tone, bool pressed,
                int size, int top = 0);
// A quiet text button on the chrome: an icon, then the label.
enum class Icon { Gear, Reset, ChevronDown, ChevronUp };
void linkButton(Canvas& c, const Fonts& f, Icon icon, const std::string& label, bool pressed);
void icon(Canvas& c, Icon which, float cx, float cy, const Color& color);

// A pill-shaped tab of the panel, its first row left to the screen above.
void tab(Canvas& c, const Fonts& f, const std::string& label, bool selected);

} // namespace skin
