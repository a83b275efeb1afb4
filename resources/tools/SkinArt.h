// The pictures of the skin: one painter per resource name.
#pragma once

#include "resources/tools/Canvas.h"
#include "resources/tools/SkinStyle.h"

#include <functional>
#include <map>
#include <string>

// Paints over a canvas that already holds the resource's backdrop (white when it has none).
using Painter = std::function<void(Canvas&)>;

std::map<std::string, Painter> skinPainters(const skin::Fonts& fonts);

struct CursorArt {
    int hotX, hotY;
    Painter paint; // over a transparent canvas
};

std::map<std::string, CursorArt> cursorArt();
