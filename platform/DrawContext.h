// A drawing context of a window: the window's surface with a selected font, text and
// background colours, background mode and text alignment. Drawing clips to the surface only;
// once the window is gone every operation does nothing.
#pragma once

#include "platform/Dib.h"
#include "platform/Font.h"
#include "platform/Surface.h"
#include "platform/Window.h"

#include <string>
#include <vector>

namespace platform {

enum class BackgroundMode { opaque = 1, transparent = 2 };

// Text alignment bits: the reference point is the cell's top-left corner unless these move it
// to the right edge or to the bottom.
constexpr uint32_t alignRight = 0x02;
constexpr uint32_t alignBottom = 0x08;

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
// A logical palette. Surfaces are true colour, so selecting one changes no colour; it is kept
// for callers that select and restore palettes around bitmap transfers.
struct Palette {
    std::vector<PaletteEntry> entries;
};

class DrawContext {
public:
    explicit DrawContext(WindowHandle window);

    WindowHandle window() const { return window_; }
    // Null when the window is gone.
    Surface* surface() const { return windowSurface(window_); }

    // Each setter answers the previous value.
    FontRef selectFont(FontRef font);
    const Palette* selectPalette(const Palette* palette);
    int realizePalette() const;
    ColourRef setTextColour(ColourRef colour);
    ColourRef setBackgroundColour(ColourRef colour);
    BackgroundMode setBackgroundMode(BackgroundMode mode);
    uint32_t setTextAlign(uint32_t align);

    void fillRect(const Rect& r, ColourRef colour);
    void drawLine(int x0, int y0, int x1, int y1, ColourRef colour);
    void fillPolygon(const Point* points, std::size_t count, ColourRef colour);
    void drawDib(int x, int y, int width, int height, int srcX, int srcYFromBottom,
                 const DibImage& image);
    // Draws the text at the reference point in the text colour; in opaque mode the text's
    // cell is filled with the background colour first.
    void textOut(int x, int y, const std::u16string& text);
    TextSize textExtent(const std::u16string& text) const;

private:
    const Font& font() const;

    WindowHandle window_;
    FontRef font_;
    const Palette* palette_ = nullptr;
    ColourRef textColour_ = makeColour(0, 0, 0);
    ColourRef backgroundColour_ = makeColour(255, 255, 255);
    BackgroundMode mode_ = BackgroundMode::opaque;
    uint32_t align_ = 0;
};

} // namespace platform
