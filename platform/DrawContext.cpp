/*
 * Carries out drawing through the window's surface, looked up anew for each drawing call, so a
 * context that outlives its window draws nothing. The setters swap in a value and hand back the
 * old one, which lets callers restore it. Colours are turned into pixels just before they reach
 * the surface, and text is converted to UTF-32 before the font measures or draws it.
 */
#include "platform/DrawContext.h"

#include "platform/Utf.h"

#include <utility>

namespace platform {

DrawContext::DrawContext(WindowHandle window) : window_(window) {}

FontRef DrawContext::selectFont(FontRef font) {
    return std::exchange(font_, std::move(font));
}

// Only the pointer is kept, so the palette must live as long as it is selected.
const Palette* DrawContext::selectPalette(const Palette* palette) {
    return std::exchange(palette_, palette);
}

int DrawContext::realizePalette() const {
    return palette_ != nullptr ? int(palette_->entries.size()) : 0;
}

ColourRef DrawContext::setTextColour(ColourRef colour) {
    return std::exchange(textColour_, colour);
}

ColourRef DrawContext::setBackgroundColour(ColourRef colour) {
    return std::exchange(backgroundColour_, colour);
}

BackgroundMode DrawContext::setBackgroundMode(BackgroundMode mode) {
    return std::exchange(mode_, mode);
}

uint32_t DrawContext::setTextAlign(uint32_t align) {
    return std::exchange(align_, align);
}

void DrawContext::fillRect(const Rect& r, ColourRef colour) {
    if (Surface* s = surface()) s->fillRect(r, pixelOf(colour));
}

void DrawContext::drawLine(int x0, int y0, int x1, int y1, ColourRef colour) {
    if (Surface* s = surface()) s->drawLine(x0, y0, x1, y1, pixelOf(colour));
}

void DrawContext::fillPolygon(const Point* points, std::size_t count, ColourRef colour) {
    if (Surface* s = surface()) s->fillPolygon(points, count, pixelOf(colour));
}

void DrawContext::drawDib(int x, int y, int width, int height, int srcX, int srcYFromBottom,
                          const DibImage& image) {
    if (Surface* s = surface()) s->drawDib(x, y, width, height, srcX, srcYFromBottom, image);
}

const Font& DrawContext::font() const {
    // Built on first use and shared by the contexts that have no font selected.
    static const FontRef systemFont = Font::create("", Font::defaultHeight, 400);
    return font_ ? *font_ : *systemFont;
}

void DrawContext::textOut(int x, int y, const std::u16string& text) {
    Surface* s = surface();
    if (s == nullptr) return;
    const std::u32string chars = utf16ToUtf32(text);
    const TextSize size = font().measure(chars);
    // With x = 100 and a width of 30, right-aligned text starts at 70 and ends at 100.
    if (align_ & alignRight) x -= size.width;
    if (align_ & alignBottom) y -= size.height;
    if (mode_ == BackgroundMode::opaque)
        s->fillRect(Rect{x, y, x + size.width, y + size.height}, pixelOf(backgroundColour_));
    font().draw(*s, x, y, chars, pixelOf(textColour_));
}

TextSize DrawContext::textExtent(const std::u16string& text) const {
    return font().measure(utf16ToUtf32(text));
}

} // namespace platform
