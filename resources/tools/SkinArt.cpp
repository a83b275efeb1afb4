/*
 * Builds two tables that map a resource name to a function which paints that picture on a canvas.
 * skinPainters and cursorArt only store closures; drawing happens when a caller runs one, on a
 * canvas that the caller has prepared. Painters for whole windows fill the chrome first, then
 * cards and text, and finish with the edge, because later shapes cover earlier ones. Small
 * controls come in two states, and pair() registers both from one function. Coordinates are fixed
 * pixels, so a picture's size and the numbers in its painter have to change together.
 */
#include "resources/tools/SkinArt.h"

#include <cmath>

using namespace skin;

namespace {

// Zone colours of the advanced page, as its statistics print them.
const Color kSpecular = rgb(0xf00000);
// These colours come back as the zone markers of advancedPage.
const Color kHighlightDetail = rgb(0x1753cc);
const Color kPureBlack = rgb(0x389219);
const Color kShadowDetail = rgb(0xf8ba10);

// Registers one paint function under two names, with the flag false for the first and true for the
// second. The flag means pressed, selected, hovered or checked, depending on the picture.
void pair(std::map<std::string, Painter>& p, const std::string& up, const std::string& down,
          const std::function<void(Canvas&, bool pressed)>& paint) {
    // The closure keeps its own copy of paint. The parameter is a reference, often to a temporary
    // made at the call, which is gone once pair returns.
    p[up] = [paint](Canvas& c) { paint(c, false); };
    p[down] = [paint](Canvas& c) { paint(c, true); };
}

// Here y is the middle of the capitals, not the baseline, because centredText works out the
// baseline itself.
void footnote(Canvas& c, const Fonts& f, const std::string& text, float y) {
    centredText(c, f.regular, text, 10, kMuted, c.width() / 2.0f, y);
}

void mainScreen(Canvas& c, const Fonts& f) {
    chrome(c);
    // A faint accent glow behind the wordmark. It has to follow chrome, which fills the whole
    // canvas, and precede the text.
    c.fillSoft(circle(60, 30, 20), withAlpha(kAccent, 0.10f), 110);
    wordmark(c, f, 20, 47, 30);
    f.regular.draw(c, 21, 67, "STYLIZING FILTERS", 9, kMuted, 2);
    // The previews' white area, given a rim with rounded corners.
    c.fillSoft(roundRect(271, 56, 627, 440, 4), kShadow, 4);
    // Two rows higher than the shadow just painted, so the shadow shows mostly below the area.
    c.fillShape(roundRect(271, 54, 627, 438, 3), solid(kWhite));
    windowEdge(c, true, true);
}

void infoStrip(Canvas& c) {
    // Continues the main screen's gradient as if this strip began at its row 478. The gradient
    // ends at row 480, which is row 2 here.
    chrome(c, 478);
    c.fillRect(10, 1, c.width() - 10, 2, solid(withAlpha(kHighlight, 0.5f)));
    card(c, 5, 2, 266, 57, 5);
    card(c, 274, 2, 664, 57, 5);
    // No top edge, so no dark line is drawn across the side where the strip continues the screen.
    windowEdge(c, false, true);
}

// The shadow measures 245 by 279, the same as the shape page() fills. Change both together or the
// shadow will no longer fit the card.
void panel(Canvas& c) {
    // The page cards stand on the chrome; only their shadow belongs to the panel.
    c.fillSoft(roundRect(10, 32, 255, 311, 6), kShadow, 4);
}

// Pixels outside the rounded corners keep what the canvas already held, so the backdrop shows
// there.
void page(Canvas& c) {
    c.fillShape(roundRect(0, 0, 245, 279, 6), solid(kWhite));
}

void advancedPage(Canvas& c) {
    page(c);
    c.fillShape(roundRect(10, 28, 224, 116, 4), solid(kSurface));
    c.fillRect(17, 35, 217, 105, solid(kWhite));
    // Spans the same columns as the white plot above it, 17 to 217, so that a tone lines up with
    // its place in the plot.
    toneStrip(c, 17, 109, 217, 112);
    // Each y is the top of a zone's line and the marker starts two rows lower: 119 gives a bar
    // from row 121 to 130.
    const struct {
        int y;
        Color color;
    } zones[] = {
        {119, kSpecular}, {136, kHighlightDetail}, {199, kPureBlack}, {216, kShadowDetail}};
    for (const auto& z : zones)
        c.fillShape(roundRect(9, z.y + 2.0f, 12, z.y + 11.0f, 1.5f), solid(z.color));
    // Separates the first two zones from the last two.
    c.fillRect(12, 191, 233, 192, solid(kHairline));
}

// aboutBox draws the same mark at about twice the size with its own numbers, so a change of
// proportions has to be made in both places.
void logo(Canvas& c) {
    c.fillShape(circle(12, 12, 11.5f), solid(rgb(0x15181c)));
    hueRing(c, 12, 12, 10, 3.5f);
    c.fillShape(circle(12, 12, 2.6f), solid(kText));
}

// The tube, the bulb and the drop lie on the diagonal x + y = 18, and the second capsule crosses
// it at its own middle, (10.1, 7.9). Moving one part off that line bends the dropper.
void pipette(Canvas& c, bool pressed) {
    Shape body = roundRect(0, 0, 17, 18, 3);
    c.fillShape(body, solid(pressed ? kAccent : kSurface));
    c.fillShape(inner(body, 1), solid(pressed ? kAccentDark : kHairline));
    Color ink = pressed ? kWhite : kInk;
    c.fillShape(capsule(4.2f, 13.8f, 9.5f, 8.5f, 1.1f), solid(ink));
    c.fillShape(capsule(8.6f, 6.4f, 11.6f, 9.4f, 1.0f), solid(ink));
    c.fillShape(capsule(11.2f, 6.8f, 13.0f, 5.0f, 2.1f), solid(ink));
    c.fillShape(circle(3.4f, 14.6f, 0.9f), solid(ink));
}

// With use set this is a triangle pointing right, otherwise a white plus on the accent colour. The
// radius of 4 is half the height, which makes the ends fully round.
void slotButton(Canvas& c, bool use, bool pressed) {
    Shape pill = roundRect(0, 0, 15, 8, 4);
    if (use) {
        c.fillShape(pill, solid(pressed ? kInkFaint : kHairline));
        c.fillPolygon({{6, 1.8f}, {6, 6.2f}, {9.8f, 4}}, solid(kInk));
    } else {
        c.fillShape(pill, solid(pressed ? kAccentDark : kAccent));
        // The bars of the plus are five pixels long and cross at column 7, row 3; the right and
        // lower bounds of fillRect are exclusive.
        c.fillRect(5, 3, 10, 4, solid(kWhite));
        c.fillRect(7, 1, 8, 6, solid(kWhite));
    }
}

// The three preview arrangements as small window pictures.
void arrangement(Canvas& c, float x0, float y0, float x1, float y1, int mode, const Color& ink,
                 const Color& pane) {
    // The whole block is painted in ink and the panes go over it, so the borders and the divider
    // are simply the ink left uncovered. A mode outside 1 to 3 would leave a plain block.
    c.fillShape(roundRect(x0, y0, x1, y1, 2), solid(ink));
    // Rounding puts the divider on a whole coordinate. For modeItem, rows 7 to 26 have their
    // middle at 16.5, rounded to 17, so in mode 3 the panes run from 8 to 16.5 and from 17.5 to
    // 25.
    float mx = std::round((x0 + x1) / 2), my = std::round((y0 + y1) / 2);
    auto fill = [&](float a, float b, float e, float d) {
        c.fillShape(roundRect(a, b, e, d, 1), solid(pane));
    };
    if (mode == 1) fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
    if (mode == 2) {
        fill(x0 + 1, y0 + 1, mx - 0.5f, y1 - 1);
        fill(mx + 0.5f, y0 + 1, x1 - 1, y1 - 1);
    }
    if (mode == 3) {
        fill(x0 + 1, y0 + 1, x1 - 1, my - 0.5f);
        fill(x0 + 1, my + 0.5f, x1 - 1, y1 - 1);
    }
}

// Registered through pair(), so the hovered look is the one stored under the _DOWN name.
void modeItem(Canvas& c, int mode, bool hover) {
    c.fill(solid(hover ? kAccentPale : kWhite));
    arrangement(c, 11, 7, 37, 26, mode, hover ? kAccentDark : kInk, hover ? kWhite : rgb(0xdfe9ee));
}

// The small picture is the side-by-side arrangement whatever mode is in use; the triangle at the
// right marks a drop-down.
void modeButton(Canvas& c, const Fonts& f, bool pressed) {
    c.fill(solid(pressed ? kAccentPale : kWhite));
    Color ink = pressed ? kAccentDark : kInk;
    arrangement(c, 3, 2, 14, 10, 2, ink, kWhite);
    f.regular.draw(c, 17, 9, "View", 9, ink);
    c.fillPolygon({{37, 5}, {43, 5}, {40, 8.5f}}, solid(ink));
}

// Four bars two pixels wide, one pixel apart, standing on a common base at row 10. The second, of
// height 7, covers columns 5 and 6 from row 3 to row 9.
void histoButton(Canvas& c, const Color& background, const Color& ink) {
    c.fill(solid(background));
    const int heights[] = {3, 7, 9, 5};
    for (int i = 0; i < 4; ++i)
        c.fillRect(2 + 3 * i, 11 - heights[i] - 1, 4 + 3 * i, 10, solid(ink));
}

// The knob's centre is 4 pixels in from the left or right end of the track, at 6 or 14. With a
// radius of 3 it leaves one pixel of track around it.
void onOff(Canvas& c, bool on) {
    Shape track = roundRect(2, 2, 18, 10, 4);
    c.fillShape(track, solid(on ? kAccent : kInkFaint));
    c.fillShape(circle(on ? 14 : 6, 6, 3), solid(kWhite));
}

// The second card and its tone strip are the first pair moved by 2 columns and 141 rows. Keep that
// offset when moving either, so both histograms sit alike in their cards.
void histogramWindow(Canvas& c, const Fonts& f) {
    chrome(c, 60);
    f.bold.draw(c, 38, 20, "Original", 10, kText);
    f.bold.draw(c, 40, 164, "Filtered", 10, kText);
    card(c, 34, 28, 298, 154, 4);
    card(c, 36, 169, 300, 295, 4);
    toneStrip(c, 38, 146, 294, 150);
    toneStrip(c, 40, 287, 296, 291);
    footnote(c, f, "Click anywhere to close", 315);
    windowEdge(c, true, true);
}

void aboutBox(Canvas& c, const Fonts& f) {
    chrome(c, 60);
    // The glow comes before the disc, which hides its middle and leaves a halo.
    c.fillSoft(circle(44, 44, 20), withAlpha(kAccent, 0.12f), 60);
    c.fillShape(circle(44, 45, 23), solid(rgb(0x15181c)));
    hueRing(c, 44, 45, 21, 7);
    c.fillShape(circle(44, 45, 5.5f), solid(kText));
    wordmark(c, f, 80, 52, 28);
    f.regular.draw(c, 81, 71, "STYLIZING FILTERS", 9, kMuted, 2);
    card(c, 12, 86, 289, 246, 6);
    // Tints of the catalogue, from icy to earthy.
    const unsigned tints[] = {0x9cc9e0, 0x6f8fd0, 0x8a6cc4, 0x6aa86a,
                              0xd98c3c, 0xa0785a, 0x9c4a3a, 0x8a8f96};
    // Swatches 24 pixels wide with gaps of 8: the first starts at column 24 and the last ends at
    // 272. The count in the loop must match the table of tints.
    for (int i = 0; i < 8; ++i) {
        float x = 24 + i * 32.0f;
        c.fillShape(roundRect(x, 264, x + 24, 288, 5), solid(rgb(tints[i])));
    }
    footnote(c, f, "Click anywhere to close", 330);
    windowEdge(c, true, true);
}

// The two hairlines divide the card into three bands and stop 15 pixels short of its sides (10 +
// 15 = 25, 352 - 15 = 337).
void settingsDialog(Canvas& c, const Fonts& f) {
    chrome(c, 100);
    f.bold.draw(c, 14, 24, "Settings", 14, kText);
    card(c, 10, 36, 352, 228, 6);
    c.fillRect(25, 95, 337, 96, solid(kHairline));
    c.fillRect(25, 155, 337, 156, solid(kHairline));
    windowEdge(c, true, true);
}

// The ring goes over the white disc, so the inside is white on any backdrop.
void radio(Canvas& c, bool checked) {
    c.fillShape(circle(4, 4, 4), solid(kWhite));
    c.fillShape(ring(4, 4, 4, 1.2f), solid(checked ? kAccent : kMuted));
    if (checked) c.fillShape(circle(4, 4, 1.9f), solid(kAccent));
}

// A cursor shape: white inside a black outline.
void outlined(Canvas& c, const Shape& shape) {
    // The larger black shape has to come first. Whatever was drawn earlier is covered by this
    // outline too, which matters when a cursor is built from several parts.
    c.fillShape(grow(shape, 1.2f), solid(rgb(0x000000)));
    c.fillShape(shape, solid(kWhite));
}

} // namespace

// The closures hold a reference to the fonts, so the Fonts object and its typefaces must outlive
// the returned map. Assigning to a name twice would silently replace the earlier painter.
std::map<std::string, Painter> skinPainters(const Fonts& f) {
    std::map<std::string, Painter> p;
    p["MAINSCREEN"] = [&f](Canvas& c) { mainScreen(c, f); };
    // Painters that need no fonts fit the Painter type as they are; the others are wrapped in a
    // lambda that supplies f.
    p["INFO_BMP"] = infoStrip;
    p["LOGO_BMP"] = logo;
    p["PANEL_BMP"] = panel;
    p["STANDARD_BMP"] = page;
    p["ADVANCED_BMP"] = advancedPage;
    p["HISTOGRAM_BITMAP"] = [&f](Canvas& c) { histogramWindow(c, f); };
    p["ABOUT_BMP"] = [&f](Canvas& c) { aboutBox(c, f); };
    p["SETTINGS_BMP"] = [&f](Canvas& c) { settingsDialog(c, f); };

    // The stem gives the resource names, as in OK_UP and OK_DOWN, and the label is the text on the
    // button. Each closure copies its row, because the table is gone when the painter runs.
    const struct {
        const char* stem;
        const char* label;
        Tone tone;
    } pushButtons[] = {{"OK", "OK", Tone::Primary},
                       {"CANCEL", "Cancel", Tone::Neutral},
                       {"HELP", "Help", Tone::Neutral},
                       {"LOAD", "Load...", Tone::Neutral},
                       {"SAVE", "Save...", Tone::Neutral}};
    for (const auto& b : pushButtons)
        pair(p, std::string(b.stem) + "_UP", std::string(b.stem) + "_DOWN",
             [&f, b](Canvas& c, bool pressed) {
                 // Two rows of chrome above keep the bar clear of the previews just over it.
                 pushButton(c, f, b.label, b.tone, pressed, 12, 2);
             });
    pair(p, "SETTINGS_OK_BUTTON", "SETTINGS_OK_BUTTON_DOWN",
         [&f](Canvas& c, bool pressed) { pushButton(c, f, "OK", Tone::Primary, pressed, 11); });
    pair(p, "SETTINGS_CANCEL_BUTTON", "SETTINGS_CANCEL_BUTTON_DOWN",
         [&f](Canvas& c, bool pressed) { pushButton(c, f, "Cancel", Tone::Neutral, pressed, 11); });

    pair(p, "SETTINGS_UP", "SETTINGS_DOWN",
         [&f](Canvas& c, bool pressed) { linkButton(c, f, Icon::Gear, "Settings", pressed); });
    pair(p, "RESET_UP", "RESET_DOWN",
         [&f](Canvas& c, bool pressed) { linkButton(c, f, Icon::Reset, "Reset", pressed); });
    // The state sits in the middle of these names and the suffix tells which of the two labels is
    // shown, so the names are written out in full.
    pair(p, "SHOWMOREUP_OFF", "SHOWMOREDOWN_OFF", [&f](Canvas& c, bool pressed) {
        linkButton(c, f, Icon::ChevronDown, "Show more", pressed);
    });
    pair(p, "SHOWMOREUP_ON", "SHOWMOREDOWN_ON", [&f](Canvas& c, bool pressed) {
        linkButton(c, f, Icon::ChevronUp, "Show less", pressed);
    });

    // The DOWN look of a tab is the selected one.
    pair(p, "BASIC_UP", "BASIC_DOWN",
         [&f](Canvas& c, bool selected) { tab(c, f, "Basic", selected); });
    pair(p, "ADVANCED_UP", "ADVANCED_DOWN",
         [&f](Canvas& c, bool selected) { tab(c, f, "Advanced", selected); });

    pair(p, "SET_UP", "SET_DOWN", [](Canvas& c, bool pressed) { slotButton(c, false, pressed); });
    pair(p, "USE_UP", "USE_DOWN", [](Canvas& c, bool pressed) { slotButton(c, true, pressed); });
    pair(p, "PIPETTE_UP", "PIPETTE_DOWN", pipette);
    // Here the DOWN picture is the checked button, not a pressed one.
    pair(p, "SETTINGS_RADIO_BUTTON", "SETTINGS_RADIO_BUTTON_DOWN", radio);

    pair(p, "MODE_BUTTON", "MODE_BUTTON_DOWN",
         [&f](Canvas& c, bool pressed) { modeButton(c, f, pressed); });
    // The closure takes mode by value, since the loop variable no longer exists when the painter
    // runs. The names run from MODE_1_BUTTON to MODE_3_BUTTON, each with its _DOWN twin.
    for (int mode = 1; mode <= 3; ++mode) {
        std::string stem = "MODE_" + std::to_string(mode) + "_BUTTON";
        pair(p, stem, stem + "_DOWN", [mode](Canvas& c, bool hover) { modeItem(c, mode, hover); });
    }
    // Three states, which pair() cannot express, so each is registered by itself.
    p["HISTO_UP"] = [](Canvas& c) { histoButton(c, kWhite, kInk); };
    p["HISTO_DOWN"] = [](Canvas& c) { histoButton(c, kAccent, kWhite); };
    p["HISTO_DISABLED"] = [](Canvas& c) { histoButton(c, kWhite, kInkFaint); };
    p["ON_BUTTON"] = [](Canvas& c) { onOff(c, true); };
    p["OFF_BUTTON"] = [](Canvas& c) { onOff(c, false); };
    // Only the strokes are painted and the backdrop stays visible around them. The horizontal bars
    // of plus and minus share row 6, so the signs line up.
    p["PLUS_BUTTON"] = [](Canvas& c) {
        c.fillRect(1, 6, 6, 7, solid(kInk));
        c.fillRect(3, 4, 4, 9, solid(kInk));
    };
    p["MINUS_BUTTON"] = [](Canvas& c) { c.fillRect(2, 6, 8, 7, solid(kInk)); };
    return p;
}

// Each entry holds the hot spot, in the same pixel coordinates as the drawing, and then the
// painter. Moving a drawing means moving its hot spot too.
std::map<std::string, CursorArt> cursorArt() {
    std::map<std::string, CursorArt> cursors;
    // An open hand: the previews can be dragged.
    cursors["IDC_HAND"] = {15, 15, [](Canvas& c) {
                               // The palm comes first, then four fingers and the thumb, each with
                               // its own outline.
                               outlined(c, roundRect(9, 13, 23, 27, 5));
                               outlined(c, capsule(11, 7, 11, 16, 1.7f));
                               outlined(c, capsule(14.5f, 5, 14.5f, 15, 1.7f));
                               outlined(c, capsule(18, 6, 18, 15, 1.7f));
                               outlined(c, capsule(21.3f, 9, 21.3f, 17, 1.5f));
                               outlined(c, capsule(6, 15, 10, 21, 1.7f));
                               // Paints over the black outlines that the fingers and thumb left
                               // across the palm, so the parts read as one hand.
                               c.fillShape(roundRect(10, 15, 22, 26, 4), solid(kWhite));
                           }};
    // A dropper whose tip is the hot spot.
    cursors["IDC_PIPETTE"] = {2, 29, [](Canvas& c) {
                                  // The lower end of the tube, (3, 28), lies about 1.4 pixels from
                                  // the hot spot at (2, 29).
                                  outlined(c, capsule(3, 28, 16, 15, 2.0f));
                                  outlined(c, capsule(19, 12, 24, 7, 4.2f));
                                  outlined(c, capsule(13.5f, 11.5f, 20.5f, 18.5f, 1.8f));
                                  // The coloured filling comes last and is shorter and thinner
                                  // than the tube, which leaves a white wall around it.
                                  c.fillShape(capsule(5, 26, 14, 17, 0.8f), solid(kAccent));
                              }};
    // An arrow into a tray: drop here to synchronise the view.
    cursors["IDC_PUT"] = {15, 20, [](Canvas& c) {
                              // The three bars are joined before outlining. Outlined one by one,
                              // they would show black seams at the corners.
                              Shape tray = unite(
                                  unite(capsule(5, 19, 5, 27, 1.4f), capsule(25, 19, 25, 27, 1.4f)),
                                  capsule(5, 27, 25, 27, 1.4f));
                              outlined(c, tray);
                              // The arrow head is a polygon, not a Shape, so its outline is a
                              // larger black triangle drawn beneath. The white head follows the
                              // shaft and hides the shaft's outline where they meet.
                              c.fillPolygon({{15, 21.5f}, {7.5f, 13}, {22.5f, 13}}, solid(rgb(0)));
                              outlined(c, capsule(15, 3, 15, 13, 2.2f));
                              c.fillPolygon({{15, 19.5f}, {9.8f, 14}, {20.2f, 14}}, solid(kWhite));
                          }};
    return cursors;
}
