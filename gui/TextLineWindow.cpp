/*
 * Runs a small modal dialog around a text buffer that the object owns. run builds a template of
 * two buttons and an edit field, publishes the object through a file-wide pointer and blocks until
 * the dialog ends. Meanwhile the dialog procedure copies each change of the field into the buffer
 * and notes which button ended the dialog. Because there is a single pointer, one such dialog can
 * be served at a time.
 */
#include "gui/TextLineWindow.h"

#include "gui/Cursor.h"
#include "gui/DynamicDlgCreation.h"
#include "gui/Utf8.h"
#include "gui/Window.h"
#include "platform/MessageBox.h"
#include "platform/Utf.h"

#include <cstring>
#include <vector>

namespace GUI {

namespace {

constexpr int idOk = 1, idCancel = 2, idField = 42;

// The one text-line window being shown; the dialog procedure reaches its object through it.
cTextLineWindow* shown = nullptr;

intptr_t textLineProc(platform::WindowHandle hwnd, platform::Message message, uintptr_t wParam,
                      intptr_t) {
    using platform::Message;
    if (message == Message::destroy) {
        platform::endModal(hwnd, idCancel);
        return 1;
    }
    if (message != Message::command || shown == nullptr) return 0;
    const int id = platform::commandId(wParam);
    if (id == idOk || id == idCancel) {
        platform::endModal(hwnd, id);
        // run reads this only after runModal has returned, so it may be set after the dialog is
        // told to end.
        shown->accepted = id == idOk;
        return 1;
    }
    if (id == idField && platform::commandNotification(wParam) == platform::notifyTextChanged) {
        // The field is read into a buffer of maxLength units: maxLength - 1 and a terminator.
        const int capacity = shown->maxLength > 0 ? shown->maxLength : 0;
        // The extra unit keeps the buffer non-empty, and data() usable, even when the capacity is
        // 0.
        std::vector<char16_t> units(std::size_t(capacity) + 1, 0);
        const int n = platform::controlText(hwnd, idField, units.data(), capacity);
        shown->takeFieldText(std::u16string(units.data(), std::size_t(n)));
        return 1;
    }
    return 0;
}

} // namespace

// Members are initialised in the order of their declaration, so maxLength is not set yet when the
// buffer is allocated; that is why its size comes from max. Negative lengths count as 0, which
// leaves room for the terminator.
cTextLineWindow::cTextLineWindow(const char* initialText, int max, const char* captionText,
                                 const char* cancel, const char* ok, const char*)
    : textBuffer(new char[std::size_t(max > 0 ? max : 0) + 1]),
      caption(captionText != nullptr ? captionText : ""),
      cancelText(cancel != nullptr ? cancel : ""), okText(ok != nullptr ? ok : ""),
      maxLength(max > 0 ? max : 0) {
    copyCut(textBuffer.get(), std::size_t(maxLength) + 1, initialText);
}

cTextLineWindow::~cTextLineWindow() = default;

void cTextLineWindow::takeFieldText(const std::u16string& field) {
    std::u16string units = field;
    // The unit limit may have split a pair of surrogates: the half is not a character.
    if (!units.empty() && units.back() >= 0xD800 && units.back() < 0xDC00) units.pop_back();
    const std::string utf8 = platform::utf16ToUtf8(units);
    // The limit counts UTF-16 units when the field is read but bytes here: with maxLength 4, three
    // two-byte letters take 6 bytes and are cut to two letters.
    copyCut(textBuffer.get(), std::size_t(maxLength) + 1, utf8.c_str());
}

bool cTextLineWindow::run(cWindow* parentWindow) {
    const uint16_t atoms[3] = {platform::classButton, platform::classButton, platform::classEdit};
    const char* texts[3] = {okText.c_str(), cancelText.c_str(), textBuffer.get()};
    cDynamicDlgCreation creation(3, caption.c_str(), atoms, texts);
    platform::DialogTemplateHeader* header = creation.getTemplate();
    header->style = 0x80C80880; // pop-up, caption, system menu, centred, modal frame
    header->exStyle = 0;
    header->x = header->y = 0;
    header->cx = 167;
    header->cy = 62;
    struct Item {
        int id, x, y, cx, cy;
        uint32_t style;
    };
    // The order must match atoms and texts above, since item i takes its class and text from index
    // i there.
    const Item items[3] = {{idOk, 93, 33, 50, 14, 0x50010F01},
                           {idCancel, 23, 33, 50, 14, 0x50010F00},
                           {idField, 15, 14, 138, 12, 0x50810000}};
    for (int i = 0; i < 3; ++i) {
        platform::DialogItemTemplate* item = creation.getItem(i);
        item->style = items[i].style;
        item->exStyle = 0;
        item->x = int16_t(items[i].x);
        item->y = int16_t(items[i].y);
        item->cx = int16_t(items[i].cx);
        item->cy = int16_t(items[i].cy);
        item->id = uint16_t(items[i].id);
    }

    // Without the reset, a cancelled or failed run would answer with the result of an earlier one.
    accepted = false;
    const cSavedCursor savedCursor;
    // The procedure reaches this object while the dialog runs.
    struct Showing {
        // Tying the pointer to a scope clears it even when runModal throws, so the procedure is
        // not left with a stale object.
        explicit Showing(cTextLineWindow* window) { shown = window; }
        ~Showing() { shown = nullptr; }
    } showing(this);
    const intptr_t result =
        platform::runModal(creation.bytes(), creation.size(),
                           parentWindow != nullptr ? parentWindow->hwnd : nullptr, textLineProc, 0);
    // The buttons end the dialog with 1 or 2 and destruction with 2, so 0 can only mean that it
    // did not run.
    if (result == 0) platform::messageBox(nullptr, "dialog failure", "gui error", platform::boxOk);
    return accepted;
}

void cTextLineWindow::getText(char* buffer) const {
    if (buffer != nullptr) std::memcpy(buffer, textBuffer.get(), std::strlen(textBuffer.get()) + 1);
}

} // namespace GUI
