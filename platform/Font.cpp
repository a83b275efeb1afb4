/*
 * Finds a font file on disk, loads it with FreeType and draws text as one-bit glyphs. create fixes
 * the cell height and ascent that measure and draw rely on. glyph renders a character on first use
 * and caches it; measure and draw both take their advances from there, so measured and drawn
 * widths agree. When no font can be loaded, boxGlyph supplies outlined boxes, so text still takes
 * up space.
 */
#include "platform/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <sys/stat.h>

#include <cmath>

namespace platform {

struct Font::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

namespace {

FT_Library library() {
    // Initialised once; a failure leaves null for good, and create then makes a font of boxes.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string findFontFile(const std::string& face, bool bold) {
    const char* liberation = bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf";
    const char* dejavu = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const std::vector<std::string> liberationFiles = {
        std::string("/usr/share/fonts/truetype/liberation2/") + liberation,
        std::string("/usr/share/fonts/truetype/liberation/") + liberation};
    const std::vector<std::string> dejavuFiles = {std::string("/usr/share/fonts/truetype/dejavu/") +
                                                  dejavu};
    // Liberation Sans matches the character widths of Arial, so it is tried first for these names;
    // for others the order is reversed.
    const bool metricCompatible =
        strcasecmp(face.c_str(), "Arial") == 0 || strcasecmp(face.c_str(), "Tahoma") == 0;
    const auto& first = metricCompatible ? liberationFiles : dejavuFiles;
    const auto& second = metricCompatible ? dejavuFiles : liberationFiles;
    for (const auto* list : {&first, &second})
        for (const std::string& path : *list)
            if (exists(path)) return path;
    return std::string();
}

} // namespace

// Defaulted here, where Face is complete, as deleting it requires.
Font::~Font() = default;

std::shared_ptr<const Font> Font::create(const std::string& face, int height, int weight) {
    std::shared_ptr<Font> font(new Font());
    const bool emHeight = height < 0;
    // A positive height is that of the whole cell, a negative one that of the em, and 0 stands for
    // the default.
    int size = height == 0 ? defaultHeight : std::abs(height);
    size = std::min(size, 1024);
    font->cellHeight_ = size;
    // Stands when no face loads: a height of 12 gives an ascent of 10.
    font->ascent_ = size - size / 6;

    const std::string path = findFontFile(face, weight >= 600);
    FT_Face ftFace = nullptr;
    if (!path.empty() && library() != nullptr &&
        FT_New_Face(library(), path.c_str(), 0, &ftFace) == 0) {
        font->face_ = std::make_unique<Face>();
        font->face_->face = ftFace;
        font->file_ = path;
        double ascender = ftFace->ascender, descender = -double(ftFace->descender);
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
            os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
        }
        const double units = ftFace->units_per_EM > 0 ? ftFace->units_per_EM : 2048;
        // With ascender 1900, descender 500 and 2000 units per em, height 24 gives em 20 and
        // ascent 19; height -24 gives em 24, cell height 29 and ascent 23.
        const double em = emHeight ? size : size * units / (ascender + descender);
        if (!emHeight)
            font->cellHeight_ = size;
        else
            font->cellHeight_ = int(std::lround((ascender + descender) * em / units));
        font->ascent_ = int(std::lround(ascender * em / units));
        // The size is in 64ths of a point; at 72 dots per inch a point is one pixel.
        FT_Set_Char_Size(ftFace, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    }
    return font;
}

Font::Glyph Font::boxGlyph(char32_t c) const {
    Glyph g;
    // Cell height 12 and ascent 10 give an advance of 6 and a box 5 wide and 8 high, standing on
    // the baseline.
    g.advance = std::max(2, cellHeight_ / 2);
    if (c == U' ') return g;
    g.width = g.advance - 1;
    g.rows = std::max(1, ascent_ - cellHeight_ / 6);
    g.left = 0;
    g.top = g.rows;
    g.ink.assign(std::size_t(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (y == 0 || x == 0 || y == g.rows - 1 || x == g.width - 1)
                g.ink[std::size_t(y) * g.width + x] = 1;
    return g;
}

const Font::Glyph& Font::glyph(char32_t c) const {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    Glyph g;
    FT_Face f = face_ ? face_->face : nullptr;
    if (f == nullptr ||
        FT_Load_Char(f, c, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) {
        g = boxGlyph(c);
    } else {
        const FT_GlyphSlot slot = f->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // Advances come in 64ths of a pixel and are rounded: 672 (10.5 pixels) becomes 11.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            g.width = int(bm.width);
            g.rows = int(bm.rows);
            g.ink.assign(std::size_t(g.width) * g.rows, 0);
            for (int y = 0; y < g.rows; ++y) {
                const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
                // Eight pixels to a byte, the leftmost in the highest bit: x = 10 is bit 5 of byte
                // 1.
                for (int x = 0; x < g.width; ++x)
                    g.ink[std::size_t(y) * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            }
        }
    }
    return glyphs_.emplace(c, std::move(g)).first->second;
}

int Font::advance(char32_t c) const {
    return glyph(c).advance;
}

TextSize Font::measure(const std::u32string& text) const {
    TextSize size{0, cellHeight_};
    for (char32_t c : text) size.width += advance(c);
    return size;
}

void Font::draw(Surface& surface, int x, int y, const std::u32string& text, Pixel colour) const {
    int pen = x;
    // y is the top of the cell: with y 100 and ascent 10 the baseline is 110, and a glyph whose
    // top is 8 starts at row 102.
    const int baseline = y + ascent_;
    for (char32_t c : text) {
        const Glyph& g = glyph(c);
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.ink[std::size_t(row) * g.width + col])
                    surface.setPixel(pen + g.left + col, baseline - g.top + row, colour);
        pen += g.advance;
    }
}

} // namespace platform
