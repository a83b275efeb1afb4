#include "platform/Cursor.h"

#include "platform/Resources.h"

#include <map>

namespace platform {

namespace {

constexpr uintptr_t arrowId = 1;

struct CursorState {
    std::map<uintptr_t, std::string> names{{arrowId, "arrow"}};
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
    if (findResource(module, "CURSOR", name) == nullptr) return nullptr;
    CursorState& s = state();
    const uintptr_t id = s.nextId++;
    s.names[id] = name;
    return reinterpret_cast<CursorHandle>(id);
}

bool destroyCursor(CursorHandle cursor) {
    if (idOf(cursor) == arrowId) return false;
    return state().names.erase(idOf(cursor)) > 0;
}

std::string cursorName(CursorHandle cursor) {
    const auto& names = state().names;
    const auto found = names.find(idOf(cursor));
    return found == names.end() ? std::string() : found->second;
}

CursorHandle setCursor(CursorHandle cursor) {
    CursorHandle previous = state().current;
    state().current = cursor;
    return previous;
}

CursorHandle currentCursor() {
    return state().current;
}

int showPointer(bool show) {
    return show ? ++state().displayCount : --state().displayCount;
}

void resetCursors() {
    state() = CursorState();
}

} // namespace platform
