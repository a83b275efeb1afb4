/*
 * Offers Enter and Escape to the dialog's root area first, and closes the window with a result
 * only if the combined answer lacks the bit that keeps it open. Other events go straight to the
 * base handler.
 */
#include "gui/DialogAction.h"

#include "gui/Window.h"

namespace GUI {

namespace {
constexpr int codeEnter = 13;
constexpr int codeEscape = 31;
} // namespace

cDialogAction::cDialogAction(cGUIArea* a, cWindow* w, char* r)
    : cGUIAreaSlotAction(a), window(w), result(r) {}

int cDialogAction::invoke(int x, int y, void* data, int id) {
    // Other events get code 0, which matches neither key, so their data is never read as an int.
    const int code = id == evChar && data != nullptr ? *static_cast<const int*>(data) : 0;
    if (code == codeEnter) {
        // Enter closes with 0 unless it moved the focus on.
        const int answer = cGUISlotAction::invoke(x, y, data, id) |
                           area->focusNext(x, y, nullptr, evFocusNext);
        // The answers were joined with a bitwise or, so both calls run whatever either returns.
        return closeUnless(answer, resultStop, 0);
    }
    if (code == codeEscape) {
        // Escape closes with 1 unless it only took the focus away.
        const int answer = cGUISlotAction::invoke(x, y, data, id) |
                           area->onFocusLost(x, y, nullptr, evFocusLost);
        return closeUnless(answer, resultFocusLost, 1);
    }
    return cGUIAreaSlotAction::invoke(x, y, data, id);
}

int cDialogAction::closeUnless(int answer, int keepOpen, char value) {
    if (answer & keepOpen) return answer;
    if (result != nullptr) *result = value;
    if (window != nullptr) window->close();
    return answer;
}

} // namespace GUI
