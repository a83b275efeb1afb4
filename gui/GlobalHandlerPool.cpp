/*
 * Keeps a handler and two switches, enabled and hooked, for each event id. An id outside 0 to 26
 * answers false or changes nothing, so callers need no check of their own.
 */
#include "gui/GlobalHandlerPool.h"

#include "gui/Action.h"

namespace GUI {

cGlobalHandlerPool::cGlobalHandlerPool() {
    for (int id = 0; id < idCount; ++id) {
        hooked[id] = false;
        enabled[id] = true;
        handler[id] = nullptr;
    }
}

bool cGlobalHandlerPool::isEnabled(int id) const {
    return valid(id) && enabled[id];
}

void cGlobalHandlerPool::enable(int id) {
    if (valid(id)) enabled[id] = true;
}

void cGlobalHandlerPool::disable(int id) {
    if (valid(id)) enabled[id] = false;
}

bool cGlobalHandlerPool::isHooked(int id) const {
    return valid(id) && hooked[id];
}

void cGlobalHandlerPool::hook(int id) {
    if (valid(id) && handler[id] != nullptr) hooked[id] = true;
}

// The handler stays set, so hook() works again without another setHandler().
void cGlobalHandlerPool::unhook(int id) {
    if (valid(id)) hooked[id] = false;
}

void cGlobalHandlerPool::setHandler(int id, cGUIAction* h) {
    if (valid(id)) handler[id] = h;
}

// Does not look at hooked; that is for the caller to ask through isHooked().
void cGlobalHandlerPool::callHook(int x, int y, cGUIObject* widget, int id) {
    if (valid(id) && handler[id] != nullptr) handler[id]->handle(x, y, widget, id);
}

} // namespace GUI
