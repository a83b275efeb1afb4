// Cursor objects sharing reference-counted system cursors, and the module's current cursor.
#pragma once

#include "platform/Cursor.h"

namespace GUI {

class cCursorHandle {
public:
    cCursorHandle(platform::CursorHandle handle, bool ownsHandle);
    ~cCursorHandle(); // destroys the system cursor when it owns it
    cCursorHandle(const cCursorHandle&) = delete;
    cCursorHandle& operator=(const cCursorHandle&) = delete;

    bool ownsHandle;
    platform::CursorHandle handle;
    int refCount = 0;
};

class cCursor {
public:
    // Loads the cursor resource of the plug-in module into an owning handle; caller-owned.
    explicit cCursor(const char* resourceName);
    // Shares `handle` (taking a reference).
    cCursor(cCursorHandle* handle, bool callerOwned);
    // Drops the reference; when this is the module's current cursor, the arrow becomes current.
    virtual ~cCursor();
    cCursor(const cCursor&) = delete;
    cCursor& operator=(const cCursor&) = delete;

    // A new caller-owned cursor on the same handle.
    virtual cCursor* clone();
    // Hides the pointer, sets the cursor, shows the pointer again.
    virtual void apply();
    // Deletes the object when it is not caller-owned.
    virtual void releaseIfTemporary();

    bool callerOwned;
    cCursorHandle* handle;
};

// Forgets the current cursor, then makes the arrow current.
void resetCursorState();
// A new arrow cursor is applied and becomes current.
void setArrowCursor();
// Applies the cursor and keeps a private clone of it as the current cursor.
void setCurrentCursor(cCursor* cursor);
// A new caller-owned clone of the current cursor, or without one a wrapper of the system's
// current cursor; the caller deletes it.
cCursor* getCurrentCursor();
// Applies the current cursor again.
void applyCurrentCursor();

// Keeps a copy of the current cursor and makes it current again when it goes, around a system
// dialog that may change it.
class cSavedCursor {
public:
    cSavedCursor() : cursor(getCurrentCursor()) {}
    ~cSavedCursor() {
        setCurrentCursor(cursor);
        delete cursor;
    }
    cSavedCursor(const cSavedCursor&) = delete;
    cSavedCursor& operator=(const cSavedCursor&) = delete;

private:
    cCursor* cursor;
};

} // namespace GUI
