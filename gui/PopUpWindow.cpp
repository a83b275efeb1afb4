/*
 * Places pop-up windows next to an anchor and handles the messages of such a window while it is
 * open. During init the window builds and lays out its root, then asks the positioner for a place,
 * which also pushes the window's level. A timer compares the window under the pointer with the top
 * level's and closes the whole stack once they differ. Mouse, key and command messages go on to
 * the root as events. The levels are shared by the windows of one positioner, and the last one
 * pushed decides where the next window opens.
 */
#include "gui/PopUpWindow.h"

#include "gui/GUIArea.h"
#include "gui/GlobalHandlerPool.h"

namespace GUI {

cPopUpPositioner::cPopUpPositioner() {
    // Neither pop nor closeAll removes a level without a window, so this one stays and
    // levels.back() is valid.
    levels.push_back(Level{nullptr, 1, 0});
}

void cPopUpPositioner::place(int& x, int& y, int width, int height, cPopUpWindow* window) {
    // The new window opens the way the level below it went, so nested lists keep to one side until
    // an edge turns them.
    const int side = levels.back().side, direction = levels.back().direction;
    cWindow* anchorWindow = anchor != nullptr ? anchor->getWindow() : nullptr;
    cRect work(0, platform::screenWidth(), 0, platform::screenHeight());
    int ax = 0, ay = 0;
    if (anchorWindow != nullptr) {
        getWorkArea(work, *anchorWindow);
        ax = anchorWindow->getScreenX();
        ay = anchorWindow->getScreenY();
    }
    if (anchor != nullptr) {
        ax += anchor->getAbsoluteX();
        ay += anchor->getAbsoluteY();
    }
    // Mode 0 opens at the anchor's top-left corner; mode 1 beside the anchor, overlapping its
    // edge by two pixels, level with its bottom when opening upwards.
    const int anchorWidth = anchor != nullptr ? anchor->width : 0;
    const int anchorHeight = anchor != nullptr ? anchor->height : 0;
    if (mode == 1) {
        // With ax 300, an anchor 80 wide and a window 120 wide, x is 378 to the right or 182 to
        // the left.
        x = direction == 0 ? ax + anchorWidth - 2 : ax - width + 2;
        y = side == 1 ? ay + 5 : ay + anchorHeight - height;
    } else {
        x = direction == 0 ? ax + 5 : ax + 5 - width;
        y = side == 1 ? ay + 5 : ay + 5 - height;
    }
    bool flipped = false;
    if (x < work.left) {
        x = work.left;
        flipped = true;
    }
    if (x + width > work.right) {
        // With ax 700, an anchor 80 wide, a window 120 wide and the edge at 800, x was 778 and
        // would reach 898; it becomes 582.
        x = mode == 1 ? ax - width + 2 : ax - width - 2;
        flipped = true;
    }
    // The top is tested last and wins for a window taller than the area: height 700 within 0 to
    // 600 gives -100, then 0.
    if (y + height > work.bottom) y = work.bottom - height;
    if (y < work.top) y = work.top;
    levels.push_back(Level{window, side, flipped ? 1 - direction : direction});
}

void cPopUpPositioner::closeAll() {
    while (cPopUpWindow* top = topWindow()) {
        top->close();
        // Closing may already have popped the level; the comparison then keeps the level below
        // from being dropped unclosed.
        if (topWindow() == top) levels.pop_back();
    }
}

void cPopUpPositioner::pop() {
    if (topWindow() != nullptr) levels.pop_back();
}

cPopUpWindow* cPopUpPositioner::topWindow() const {
    return levels.back().window;
}

cPopUpWindow::cPopUpWindow(cGUIArea* root, cPopUpPositioner* p, cWindow* parent)
    : cDialogModalWindow(root, parent), positioner(p) {}

intptr_t cPopUpWindow::handleMessage(platform::WindowHandle h, platform::Message message,
                                     uintptr_t wParam, intptr_t lParam) {
    using platform::Message;
    // The window holds the capture while it is shown: the pointer may be anywhere, and
    // coordinates left of or above the window read as far away rather than as 0.
    const int px = platform::pointXUnsigned(lParam), py = platform::pointYUnsigned(lParam);
    switch (message) {
    case Message::init: {
        hwnd = h;
        hdc = std::make_unique<platform::DrawContext>(h);
        build();
        int x = 0, y = 0;
        if (root != nullptr) {
            root->setWindow(this);
            root->relayout();
        }
        platform::setWindowStyle(h, 0);
        if (root != nullptr) root->relayoutChildren(false);
        // The size is read from the root, so the layout has to be finished before the window is
        // placed.
        if (positioner != nullptr) positioner->place(x, y, getWidth(), getHeight(), this);
        platform::moveWindow(h, x, y, getWidth(), getHeight(), true);
        return 1;
    }
    case Message::activate:
        // A window that is no longer on top gives up its timer; the top one keeps it when it loses
        // activation.
        if (wParam == 1)
            platform::setTimer(h, closeTimerId, closeTimerPeriod);
        else if (positioner == nullptr || positioner->topWindow() != this)
            platform::killTimer(h, closeTimerId);
        return 1;
    case Message::timer: {
        cPopUpWindow* top = positioner != nullptr ? positioner->topWindow() : nullptr;
        if (top != nullptr && platform::windowAt(platform::pointerPosition()) != top->hwnd)
            positioner->closeAll();
        return 1;
    }
    case Message::paint:
        // Only the first paint takes the capture; a second call would overwrite savedCapture with
        // this window's own handle.
        if (!hasCapture) {
            savedCapture = platform::setCapture(h);
            hasCapture = true;
        }
        paintMessage();
        return 1;
    case Message::destroy:
        if (hasCapture) {
            platform::releaseCapture();
            // The earlier owner may be gone by now, so its handle is checked before it gets the
            // capture back.
            if (platform::isWindow(savedCapture)) platform::setCapture(savedCapture);
            hasCapture = false;
        }
        return cDialogModalWindow::handleMessage(h, message, wParam, lParam);
    case Message::nextControl:
        return 1;
    case Message::close:
        // Gone from the display: the lists close as when the pointer leaves them.
        if (positioner != nullptr)
            positioner->closeAll();
        else
            close();
        return 1;
    case Message::keyDown: {
        int character = platform::keyToChar(int(wParam));
        if (character != 0 && root != nullptr) root->handleEvent(0, 0, &character, evChar);
        return 1;
    }
    case Message::command: {
        int code = 13;
        if (root != nullptr) {
            root->handleEvent(0, 0, &code, evChar);
            root->handleEvent(0, 0, nullptr, evFocusNext);
        }
        return 1;
    }
    case Message::mouseMove:
        if (root != nullptr) root->handleEvent(px, py, this, evMouseMove);
        return 1;
    case Message::leftDown:
        if (root != nullptr) root->handleEvent(px, py, getHandlerPool(), evLeftDown);
        return 1;
    case Message::leftUp:
        // The press that opened the window happened in the other window: one is made here.
        if (root != nullptr) {
            root->handleEvent(px, py, getHandlerPool(), evLeftDown);
            root->handleEvent(px, py, getHandlerPool(), evLeftUp);
        }
        return 1;
    default:
        return 0;
    }
}

} // namespace GUI
