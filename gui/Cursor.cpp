/*
 * Shares counted system cursor handles between cursor objects and tracks one current cursor for
 * the module. Setting a cursor applies it and stores a private clone, so the caller stays free to
 * delete its own object.
 */
#include "gui/Cursor.h"

#include "foundation/ModuleHandle.h"

namespace GUI {

namespace {
cCursor* current = nullptr; // a private, not caller-owned clone

// Makes `next` current and deletes the previous private clone.
void replaceCurrent(cCursor* next) {
    // The destructor compares itself with current, so current must move on before the delete;
    // otherwise the old cursor would install an arrow halfway through the replacement.
    cCursor* previous = current;
    current = next;
    delete previous;
}
} // namespace

cCursorHandle::cCursorHandle(platform::CursorHandle h, bool owns) : ownsHandle(owns), handle(h) {}

cCursorHandle::~cCursorHandle() {
    if (ownsHandle && handle != nullptr) platform::destroyCursor(handle);
}

cCursor::cCursor(const char* resourceName)
    : callerOwned(true),
      handle(new cCursorHandle(platform::loadCursor(getModuleHandle(), resourceName), true)) {
    ++handle->refCount;
}

cCursor::cCursor(cCursorHandle* shared, bool owned) : callerOwned(owned), handle(shared) {
    ++handle->refCount;
}

cCursor::~cCursor() {
    if (--handle->refCount <= 0) delete handle;
    if (current == this) {
        // Cleared first, because setArrowCursor deletes whatever is still current, which would be
        // this object again.
        current = nullptr;
        setArrowCursor();
    }
}

cCursor* cCursor::clone() {
    return new cCursor(handle, true);
}

void cCursor::apply() {
    platform::showPointer(false);
    platform::setCursor(handle->handle);
    platform::showPointer(true);
}

void cCursor::releaseIfTemporary() {
    if (!callerOwned) delete this;
}

void resetCursorState() {
    replaceCurrent(nullptr);
    setArrowCursor();
}

void setArrowCursor() {
    auto* arrow = new cCursor(new cCursorHandle(platform::arrowCursor(), false), false);
    arrow->apply();
    replaceCurrent(arrow);
}

void setCurrentCursor(cCursor* cursor) {
    if (cursor == nullptr) return;
    cursor->apply();
    // Cloning before the replacement keeps the shared handle's count above 0 even when the cursor
    // passed in is the current one.
    cCursor* copy = cursor->clone();
    copy->callerOwned = false;
    replaceCurrent(copy);
}

cCursor* getCurrentCursor() {
    if (current != nullptr) return current->clone();
    return new cCursor(new cCursorHandle(platform::currentCursor(), false), true);
}

void applyCurrentCursor() {
    if (current != nullptr) current->apply();
}

} // namespace GUI
