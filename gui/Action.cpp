/*
 * Routes events and activations through counted action objects. A slot action turns one event id
 * into one call on its widget, handing on coordinates, data and id unchanged and returning the
 * widget's answer. A plain GUI action drops those arguments and runs execute, which answers 0
 * unless overridden.
 */
#include "gui/Action.h"

#include "gui/GUIObject.h"

namespace GUI {

cAction::cAction() : enabled(true) {}
cAction::cAction(bool enabled) : enabled(enabled) {}
cAction::~cAction() = default;
void cAction::enable() {
    enabled = true;
}
void cAction::disable() {
    enabled = false;
}

void cAction::release() {
    // Testing for exactly 0 would leak an action released without a retain, since its count goes
    // from 0 to -1.
    if (--refCount <= 0) delete this;
}

cGUIAction::cGUIAction(bool enabled) : cAction(enabled) {}
int cGUIAction::execute() {
    return 0;
}
int cGUIAction::handle(int, int, void*, int) {
    return execute();
}
bool cGUIAction::hasChanged() {
    return false;
}

// The widget is neither checked for null nor kept alive here, so it must outlast the events sent
// to it.
cGUISlotAction::cGUISlotAction(cGUIObject* widget) : widget(widget) {}

int cGUISlotAction::invoke(int x, int y, void* data, int id) {
    switch (id) {
    case evDraw:
        return widget->draw(x, y, data, id);
    case evKey:
    case evChar:
        return widget->onKey(x, y, data, id);
    case evMouseMove:
        return widget->onMouseMove(x, y, data, id);
    case evLeftUp:
    case evRightUp:
        return widget->onButtonUp(x, y, data, id);
    case evLeftDown:
    case evRightDown:
        return widget->onButtonDown(x, y, data, id);
    case evClose:
        return widget->onClose(x, y, data, id);
    case evCollectDirty:
        return widget->collectDirty(x, y, data, id);
    case evReload:
        return widget->onReload(x, y, data, id);
    case evMouseEnter:
        return widget->onMouseEnter(x, y, data, id);
    case evMouseLeave:
        return widget->onMouseLeave(x, y, data, id);
    case evDoubleClick:
        return widget->onDoubleClick(x, y, data, id);
    case evRelayout:
        return widget->onRelayout(x, y, data, id);
    default:
        return widget->onOtherEvent(x, y, data, id);
    }
}

} // namespace GUI
