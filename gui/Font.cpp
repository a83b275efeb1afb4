/*
 * Creates the platform font once, at construction; a null face name becomes an empty one.
 */
#include "gui/Font.h"

namespace GUI {

cFont::cFont(const char* faceName, int h, int w)
    : face(faceName != nullptr ? faceName : ""), height(h), weight(w) {
    handle = platform::Font::create(face, height, weight == 2 ? platform::Font::boldWeight : 400);
}

cFont::~cFont() = default;

} // namespace GUI
