/*
 * Holds an entry field's number as one int and edits it arithmetically as characters arrive,
 * without keeping the typed text. Typing changes only value. commit() then makes it the committed
 * value or brings the old one back, and display() and notify() pass value on to the edit and the
 * action. cursor says at which place the next digit counts, so typing and backspace work on both
 * fields together.
 */
#include "gui/GUIValue.h"

#include "gui/FilterIntEdit.h"
#include "gui/GUIObject.h"
#include "gui/IntAction.h"
#include "gui/Utf8.h"

#include <climits>
#include <cstring>

namespace GUI {

namespace {

constexpr std::size_t maxUnitsBytes = 255;

// The place value typing continues at: scale, divided by 10 while v is not a multiple of it.
// The cursor is tested first: a plain integer has scale 0.
int cursorFor(int v, int scale) {
    int cursor = scale;
    while (cursor > 0 && v % cursor != 0) cursor /= 10;
    return cursor;
}

// INT_MIN has no positive counterpart in int, and negating it would overflow, so it stays as it
// is.
int negated(int v) {
    return v == INT_MIN ? v : -v;
}

} // namespace

cGUIIntValue::cGUIIntValue(int v, int minimum, int maximum, cFilterIntEdit* edit, cIntAction* a,
                           const char* unitsText, int scale)
    : cGUIValue(edit), value(v), committed(v), minimum(minimum), maximum(maximum), scale(scale),
      cursor(cursorFor(v, scale)) {
    replaceHeld(action, a);
    if (unitsText != nullptr) {
        const std::size_t length = std::strlen(unitsText);
        units.assign(unitsText, cutLength(unitsText, length, maxUnitsBytes));
    }
}

cGUIIntValue::~cGUIIntValue() {
    replaceHeld(action, nullptr);
}

void cGUIIntValue::display() {
    if (edit == nullptr) return;
    // Scale 0 is tested first because value % scale would divide by zero. With scale 100, 300 goes
    // out as the int 3 and 250 as the double 2.5.
    if (scale == 0)
        edit->setText("%i%s", value, units.c_str());
    else if (value % scale == 0)
        edit->setText("%i%s", value / scale, units.c_str());
    else
        edit->setText("%f%s", double(value) / scale, units.c_str());
}

void cGUIIntValue::typeDigit(int digit) {
    // Computed in long long, as ten times an int can overflow; the range check comes before the
    // cast back.
    long long next;
    int nextCursor = cursor;
    if (scale == 0) {
        next = value * 10LL + digit;
    } else if (cursor == scale) {
        // With scale 100, typing 5 after 200 gives (2 * 10 + 5) * 100 = 2500, which stands for 25.
        next = ((value / scale) * 10LL + digit) * scale; // drops the decimals
    } else {
        // With scale 100 and cursor 10, typing 5 turns 200 into 250. At cursor 0 a digit adds
        // nothing.
        next = value + 1LL * digit * cursor;
        nextCursor = cursor / 10;
    }
    if (!inRange(next)) return; // the digit is ignored
    value = int(next);
    cursor = nextCursor;
}

void cGUIIntValue::backspace() {
    if (scale == 0) {
        value /= 10;
    } else if (cursor == scale) {
        value = scale * (value / scale / 10);
    } else {
        if (cursor == 0) cursor = 1;
        cursor *= 10;
        value = value / cursor * cursor; // the last decimal, or the point when back at scale
    }
}

int cGUIIntValue::key(int, int, void* code, int id) {
    if (id != evChar || code == nullptr) return 0;
    const int c = *static_cast<const int*>(code);
    if (c >= '0' && c <= '9')
        typeDigit(c - '0');
    else if (c == 8)
        backspace();
    else if (c == '-')
        value = negated(value);
    else if (c == '.' && scale != 0 && cursor == scale)
        cursor = scale / 10;
    return 0;
}

int cGUIIntValue::commit() {
    // Backspace, '-' and clear() change value without a range check, so this is where an
    // out-of-range number is caught.
    if (!inRange(value)) {
        value = committed;
        return 1;
    }
    committed = value;
    return 0;
}

void cGUIIntValue::clear() {
    value = 0;
    cursor = scale;
}

void cGUIIntValue::notify() {
    if (action != nullptr) action->setValue(value);
}

// Sets committed too, so a later failed commit() falls back to v.
void cGUIIntValue::setValue(int v) {
    if (!inRange(v)) return;
    value = committed = v;
    cursor = cursorFor(v, scale);
}

void cGUIIntValue::setAction(cIntAction* a) {
    replaceHeld(action, a);
}

} // namespace GUI
