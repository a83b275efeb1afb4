// Fonts for text output: monochrome glyphs with whole-pixel advances and no kerning, so that the
// width of a text is the sum of its characters' widths and drawing covers exactly what was
// measured.
#pragma once

#include "platform/Surface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct TextSize {
    int width = 0;
    int height = 0;
};

class Font {
public:
    static constexpr int defaultHeight = 12;
    static constexpr int boldWeight = 700;

    // `height` > 0 is the cell height (ascent plus descent), < 0 the em height, 0 the default.
    // "Arial" and "Tahoma" (without case) use Liberation Sans, every other face DejaVu Sans;
    // a weight of 600 or more takes the bold file. Without any font file a built-in box font
    // of the same metrics is used.
    static std::shared_ptr<const Font> create(const std::string& face, int height, int weight);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int cellHeight() const { return cellHeight_; }
    int ascent() const { return ascent_; }
    // The font file in use; empty for the built-in font.
    const std::string& file() const { return file_; }

    // Whole-pixel advance of one character.
    int advance(char32_t c) const;
    // Width = the sum of the advances, height = the cell height.
    TextSize measure(const std::u32string& text) const;
    // Draws the glyphs with the cell's top-left corner at (x, y); only glyph pixels are set.
    void draw(Surface& surface, int x, int y, const std::u32string& text, Pixel colour) const;

private:
    struct Glyph {
        int advance = 0;
        int left = 0; // from the pen position to the first column
        int top = 0;  // from the baseline up to the first row
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> ink; // width x rows, 1 where the glyph is set
    };
    struct Face;

    Font() = default;
    const Glyph& glyph(char32_t c) const;
    Glyph boxGlyph(char32_t c) const;

    std::string file_;
    int cellHeight_ = defaultHeight;
    int ascent_ = 0;
    std::unique_ptr<Face> face_;
    mutable std::map<char32_t, Glyph> glyphs_;
};

using FontRef = std::shared_ptr<const Font>;

} // namespace platform
