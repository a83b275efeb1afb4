/*
 * Keeps the loaded cursors, the current cursor and the pointer's display count in one state object
 * that the functions here share. A handle is a table id cast to a pointer type, so a null or
 * destroyed handle is simply not found in the map. Loading records only where the resource lies;
 * cursorImage decodes its pixels anew at each call. Changes to the current cursor or the display
 * count are passed on to the display backend.
 */
#include "platform/Cursor.h"

#include "platform/Dib.h"
#include "platform/DisplayBackend.h"
#include "platform/Resources.h"

#include <map>

namespace platform {

namespace {

constexpr uintptr_t arrowId = 1;

// The resource is pointed to, not copied, so its bytes must outlive the entry.
struct Loaded {
    std::string name;
    const Resource* resource = nullptr; // null for the arrow
};

struct CursorState {
    std::map<uintptr_t, Loaded> loaded{{arrowId, Loaded{"arrow"}}};
    uintptr_t nextId = arrowId + 1;
    CursorHandle current = reinterpret_cast<CursorHandle>(arrowId);
    int displayCount = 0;
};

CursorState& state() {
    static CursorState s;
    return s;
}

uintptr_t idOf(CursorHandle c) {
    return reinterpret_cast<uintptr_t>(c);
}

} // namespace

CursorHandle arrowCursor() {
    return reinterpret_cast<CursorHandle>(arrowId);
}

CursorHandle loadCursor(ModuleHandle module, const char* name) {
    const Resource* resource = findResource(module, "CURSOR", name);
    if (resource == nullptr) return nullptr;
    CursorState& s = state();
    // Ids count up and are not reused before resetCursors, so the handle of a destroyed cursor
    // cannot come to name a newer one.
    const uintptr_t id = s.nextId++;
    s.loaded[id] = Loaded{name, resource};
    return reinterpret_cast<CursorHandle>(id);
}

bool destroyCursor(CursorHandle cursor) {
    if (idOf(cursor) == arrowId) return false;
    return state().loaded.erase(idOf(cursor)) > 0;
}

std::string cursorName(CursorHandle cursor) {
    const auto& loaded = state().loaded;
    const auto found = loaded.find(idOf(cursor));
    return found == loaded.end() ? std::string() : found->second.name;
}

// The resource holds two 16-bit hot spot coordinates, then a DIB header, then the rows. `out` is
// written only after every check has passed.
bool cursorImage(CursorHandle cursor, CursorImage& out) {
    const auto& loaded = state().loaded;
    const auto found = loaded.find(idOf(cursor));
    const Resource* resource = found == loaded.end() ? nullptr : found->second.resource;
    if (resource == nullptr || resource->size < 4) return false;
    const uint8_t* data = resource->data;
    const std::size_t size = resource->size;
    DibHeader header;
    if (!readDibHeader(data + 4, size - 4, header)) return false;
    const int width = header.width, height = header.height < 0 ? -header.height : header.height;
    // Cursors are small; anything else is a damaged resource.
    if (header.bitCount != 32 || header.compression != 0 || width <= 0 || width > 256 ||
        height <= 0 || height > 256)
        return false;
    // The pixel rows follow the header, whose first field is its own size.
    const std::size_t headerBytes =
        std::size_t(data[4] | data[5] << 8 | data[6] << 16) | std::size_t(data[7]) << 24;
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (headerBytes > size - 4) return false;
    const std::size_t start = 4 + headerBytes;
    // Counts the whole rows present: at width 32 a row takes 128 bytes, so 4000 remaining bytes
    // give 31 rows and a height of 32 is refused.
    if ((size - start) / rowBytes < std::size_t(height)) return false;
    out.hotX = int16_t(data[0] | data[1] << 8);
    out.hotY = int16_t(data[2] | data[3] << 8);
    out.width = width;
    out.height = height;
    out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const int stored = header.height < 0 ? y : height - 1 - y; // bottom-up unless negative
        const uint8_t* row = data + start + std::size_t(stored) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + std::size_t(x) * 4;
            out.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return true;
}

CursorHandle setCursor(CursorHandle cursor) {
    CursorHandle previous = state().current;
    state().current = cursor;
    // Told after the state has changed, so that a backend asking for currentCursor() gets the new
    // one.
    displayBackend().cursorChanged();
    return previous;
}

CursorHandle currentCursor() {
    return state().current;
}

int showPointer(bool show) {
    // Calls nest: from 0, two hides give -2, and two shows are needed before the pointer appears
    // again.
    const int count = show ? ++state().displayCount : --state().displayCount;
    displayBackend().cursorChanged();
    return count;
}

bool pointerShown() {
    return state().displayCount >= 0;
}

void resetCursors() {
    state() = CursorState();
    displayBackend().cursorChanged();
}

} // namespace platform
