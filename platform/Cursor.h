// Pointer cursors, known by name: the system arrow and the cursor resources of a module.
#pragma once

#include "platform/Module.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Opaque; never dereferenced. Null is no cursor (the pointer is invisible).
using CursorHandle = struct CursorTag*;

// The shared system arrow; destroying it does nothing.
CursorHandle arrowCursor();
// Loads the module's "CURSOR" resource of that name; null when the module has none.
CursorHandle loadCursor(ModuleHandle module, const char* name);
// Destroys a loaded cursor; false for shared or unknown ones.
bool destroyCursor(CursorHandle cursor);
// The name the cursor was loaded by ("arrow" for the arrow); empty for null or destroyed ones.
std::string cursorName(CursorHandle cursor);

// The picture of a loaded cursor: its hot spot and its pixels, 0xAARRGGBB, rows top first.
struct CursorImage {
    int hotX = 0, hotY = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
// False for the arrow, unknown cursors and a damaged resource.
bool cursorImage(CursorHandle cursor, CursorImage& out);

// Makes the cursor current; answers the previous one.
CursorHandle setCursor(CursorHandle cursor);
CursorHandle currentCursor();
// Hides or shows the pointer; answers the display count (shown while it is 0 or more).
int showPointer(bool show);
bool pointerShown();

// The cursor a window shows when it leaves the set-cursor message to the system (the arrow
// for new windows; null for none).
bool setWindowCursor(WindowHandle window, CursorHandle cursor);
CursorHandle windowCursor(WindowHandle window);

// Forgets every loaded cursor and makes the arrow current (used when the window system resets).
void resetCursors();

} // namespace platform
