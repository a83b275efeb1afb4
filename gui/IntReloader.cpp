/*
 * Spreads one int to the registered variables, then invalidates the registered views. The
 * variables come first, so a view that repaints finds the new value.
 */
#include "gui/IntReloader.h"

#include "gui/GUIObject.h"

#include <cstdarg>

namespace GUI {

int cIntReloader::execute() {
    if (notifyViews)
        for (cGUIObject* view : views)
            if (view != nullptr) view->invalidate(false);
    return 0;
}

int cIntReloader::handle(int, int, void*, int) {
    return execute();
}

void cIntReloader::setValue(int v) {
    for (int* variable : variables)
        if (variable != nullptr) *variable = v;
    execute();
}

int cIntReloader::getValue() {
    return !variables.empty() && variables.front() != nullptr ? *variables.front() : 0;
}

void add(cIntReloader* reloader, const char* format, ...) {
    if (reloader == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    // Each step passes one pair: "%d%v" takes a view, then a variable. The arguments need exactly
    // these pointer types, since variadic calls convert no class pointers.
    for (const char* at = format; at[0] == '%'; at += 2) {
        if (at[1] == 'd')
            reloader->addView(va_arg(args, cGUIObject*));
        else if (at[1] == 'v')
            reloader->addVariable(va_arg(args, int*));
        else
            break;
    }
    va_end(args);
}

} // namespace GUI
