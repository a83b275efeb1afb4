/*
 * Lets a number be typed into a text field: characters go to the value object, and after each one
 * its notify is called. Slot actions carry the focus events to the field's own handlers. Gaining
 * and losing the focus both swap the colours, so the two events have to alternate for the field to
 * return to its normal look.
 */
#include "gui/FilterIntEdit.h"

#include "gui/GUIValue.h"

namespace GUI {

cFilterIntEditSlotAction::cFilterIntEditSlotAction(cFilterIntEdit* e)
    : cGUISlotAction(e), edit(e) {}

int cFilterIntEditSlotAction::invoke(int x, int y, void* data, int id) {
    if (id == evFocusGained) return edit->onFocusGained(x, y, data, id);
    if (id == evFocusLost) return edit->onFocusLost(x, y, data, id);
    return cGUISlotAction::invoke(x, y, data, id);
}

cFilterIntEdit::cFilterIntEdit(int x, int y, int maxWidth, int maxHeight, int v, int minimum,
                               int maximum, cIntAction* action, const char* face, int fontWeight,
                               const char* units, int flags, int scale)
    : cFilterText(x, y, maxWidth, maxHeight, "", face, defaultTextHeight, fontWeight, flags),
      value(std::make_unique<cGUIIntValue>(v, minimum, maximum, this, action, units, scale)) {
    setTabStop();
    value->display();
    setTransparent();
    setAction(evFocusGained, new cFilterIntEditSlotAction(this));
    setAction(evFocusLost, new cFilterIntEditSlotAction(this));
}

// Defined here because deleting through the unique_ptr needs cGUIIntValue as a complete type, and
// the header only declares it.
cFilterIntEdit::~cFilterIntEdit() = default;

void cFilterIntEdit::setValue(int v) {
    value->setValue(v);
    value->display();
}

int cFilterIntEdit::onKey(int x, int y, void* data, int id) {
    if (id == evChar && data != nullptr) {
        const int code = *static_cast<const int*>(data);
        // Backspace, Escape and Enter go on from the shown value; any other first character of
        // a fresh entry replaces it.
        if (code == 8 || code == 31 || code == 13) {
            fresh = false;
        } else if (fresh) {
            value->clear();
            fresh = false;
        }
        value->key(x, y, data, id);
        value->notify();
    }
    // Also reached by events without a character, which only refresh the display.
    value->display();
    invalidate(false);
    return 1;
}

int cFilterIntEdit::onFocusGained(int, int, void*, int) {
    swapColors();
    clearTransparent();
    fresh = true;
    if (value->commit() == 1) {
        value->display();
        value->notify();
    }
    invalidate(false);
    // Tells cGUIArea::focusNext that the field took the focus; without resultStop the search would
    // go on to the next tab stop.
    return resultStop;
}

int cFilterIntEdit::onFocusLost(int, int, void*, int) {
    fresh = false;
    swapColors();
    setTransparent();
    if (value->commit() == 1) {
        value->display();
        value->notify();
    }
    invalidate(false);
    return 1;
}

} // namespace GUI
