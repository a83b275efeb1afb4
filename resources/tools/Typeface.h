// Antialiased text of one font file, drawn into a canvas (FreeType).
#pragma once

#include "resources/tools/Canvas.h"

#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class Typeface {
public:
    // Throws std::runtime_error when the font cannot be loaded.
    explicit Typeface(const std::string& path);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Advance width of an ASCII text; tracking adds that many pixels between letters.
    int measure(const std::string& text, int pixelSize, int tracking = 0) const;
    // Height of a capital letter above the baseline.
    int capHeight(int pixelSize) const;
    void draw(Canvas& canvas, int x, int baseline, const std::string& text, int pixelSize,
              const Color& color, int tracking = 0) const;

private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;

    // Renders each glyph in turn; visit(glyph slot, pen x) for every letter.
    template <class Visit>
    int layout(const std::string& text, int pixelSize, int tracking, Visit visit) const;
};
