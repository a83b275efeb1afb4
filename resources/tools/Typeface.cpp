/*
 * Loads one font through FreeType and sets text with it. Measuring, finding the capital height and
 * drawing all run through layout, which places the glyphs and hands each to a visitor, so measured
 * and drawn widths agree. The face holds the current size and glyph, so even the const methods
 * change shared state and one Typeface must not be used from two threads at once.
 */
#include "resources/tools/Typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

Typeface::Typeface(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        // The destructor does not run when a constructor throws, so the library is released here.
        FT_Done_FreeType(library_);
        throw std::runtime_error("cannot load font " + path);
    }
}

Typeface::~Typeface() {
    // The face belongs to the library and has to go first.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

template <class Visit>
int Typeface::layout(const std::string& text, int pixelSize, int tracking, Visit visit) const {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize));
    int pen = 0;
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<unsigned char>(text[i]));
        if (previous != 0 && FT_HAS_KERNING(face_)) {
            FT_Vector kern;
            // FreeType counts in 1/64 pixel, so the shift by 6 gives whole pixels.
            if (FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0)
                pen += int(kern.x >> 6);
        }
        // A glyph that fails to load is skipped and takes no space.
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        visit(face_->glyph, pen);
        pen += int(face_->glyph->advance.x >> 6);
        // No tracking after the last letter, so centred text is not pushed aside.
        if (i + 1 < text.size()) pen += tracking;
        previous = glyph;
    }
    return pen;
}

int Typeface::measure(const std::string& text, int pixelSize, int tracking) const {
    return layout(text, pixelSize, tracking, [](FT_GlyphSlot, int) {});
}

int Typeface::capHeight(int pixelSize) const {
    int height = 0;
    // For a rendered H, bitmap_top is the number of rows above the baseline.
    layout("H", pixelSize, 0, [&](FT_GlyphSlot slot, int) { height = slot->bitmap_top; });
    return height;
}

void Typeface::draw(Canvas& canvas, int x, int baseline, const std::string& text, int pixelSize,
                    const Color& color, int tracking) const {
    layout(text, pixelSize, tracking, [&](FT_GlyphSlot slot, int pen) {
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                unsigned char v = bm.buffer[int(row) * bm.pitch + int(col)];
                if (v == 0) continue;
                // bitmap_top counts upwards from the baseline while canvas rows grow downwards,
                // hence the subtraction. The glyph's grey value becomes coverage from 0 to 1.
                canvas.blend(x + pen + slot->bitmap_left + int(col),
                             baseline - slot->bitmap_top + int(row), color, v / 255.0f);
            }
    });
}
