/*
 * Ties system windows to trees of GUI areas. Opening a window creates a dialog from an empty
 * template and passes the object along; dialogProc enters it in a map by handle at init and from
 * then on routes messages to its handleMessage, which turns them into events for the root.
 * Painting first hands the root the rectangle to redraw and then the window to draw on. The handle
 * and the drawing context exist from init to destroy, so the drawing methods test them first. The
 * map and the current window are shared by all windows here.
 */
#include "gui/Window.h"

#include "gui/Cursor.h"
#include "gui/DynamicDlgCreation.h"
#include "gui/Font.h"
#include "gui/GUIArea.h"
#include "gui/GlobalHandlerPool.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/Utf.h"

#include <algorithm>
#include <map>

namespace GUI {

namespace {

// Created on first use and not deleted, so that a window destroyed late in the program can still
// look itself up.
std::map<platform::WindowHandle, cWindow*>* windowMap = nullptr;
// The window that becomes the parent of one constructed without a parent.
cWindow* currentWindow = nullptr;

std::map<platform::WindowHandle, cWindow*>& map() {
    if (windowMap == nullptr) windowMap = new std::map<platform::WindowHandle, cWindow*>();
    return *windowMap;
}

void unregister(platform::WindowHandle hwnd, const cWindow* window) {
    if (windowMap == nullptr) return;
    const auto found = windowMap->find(hwnd);
    // The entry goes only if it still belongs to this window; the handle may have been registered
    // for another one since.
    if (found != windowMap->end() && found->second == window) windowMap->erase(found);
}

platform::ColourRef colour(int r, int g, int b) {
    return platform::makeColour(r, g, b);
}

// Texts go to the window system in a buffer of this many UTF-16 units, terminator included.
constexpr std::size_t textBufferUnits = 1024;

// The empty template every skinned window is made from: style centred, no title, no items.
struct EmptyTemplate {
    cDynamicDlgCreation creation;
    EmptyTemplate() {
        platform::DialogTemplateHeader* header = creation.getTemplate();
        header->style = 0x800;
        header->exStyle = 0;
        // The real size comes at init, when the window is moved to the size of its root.
        header->x = header->y = header->cx = header->cy = 0;
    }
};

} // namespace

cWindow::cWindow(cGUIArea* r, cWindow* p)
    : handlerPool(std::make_unique<cGlobalHandlerPool>()), root(r),
      parent(p != nullptr ? p : currentWindow) {}

cWindow::~cWindow() {
    unregister(hwnd, this);
    // Otherwise the next window made without a parent would get a dangling pointer as its parent.
    if (currentWindow == this) currentWindow = nullptr;
}

platform::WindowHandle cWindow::ownerHandle() const {
    return parent != nullptr ? parent->hwnd : nullptr;
}

void cWindow::open() {
    EmptyTemplate templ;
    // Set before the dialog is created, because init runs inside that call and code reached from
    // there may already close the window.
    isOpen = true;
    const platform::WindowHandle created =
        platform::createDialog(templ.creation.bytes(), templ.creation.size(), ownerHandle(),
                               dialogProc, reinterpret_cast<intptr_t>(this));
    if (created == nullptr) {
        const std::string text = platform::lastErrorText();
        platform::messageBox(nullptr, text.c_str(), "Error", platform::boxIconInformation);
        return;
    }
    platform::showWindow(created, true);
}

void cWindow::close() {
    if (isOpen && hwnd != nullptr) {
        // The root hears of the closing while the handle is still valid; destroying the window
        // leads to the destroy message, which clears it.
        if (root != nullptr) root->handleEvent(0, 0, nullptr, evClose);
        platform::destroyWindow(hwnd);
    }
    isOpen = false;
}

void cWindow::paint() {
    if (hwnd == nullptr) return;
    // The region has to be read before beginPaint, which marks the window as up to date and
    // empties it.
    const platform::Region update = platform::updateRegion(hwnd);
    if (update.isEmpty() || root == nullptr) return;
    cRect rect(update.bounds());
    root->handleEvent(0, 0, &rect, evCollectDirty);
    // Drawing may close the window and clear hwnd, yet endPaint needs the handle that beginPaint
    // was given.
    const platform::WindowHandle painting = hwnd;
    platform::beginPaint(painting);
    root->handleEvent(0, 0, this, evDraw);
    platform::endPaint(painting);
}

void cWindow::invalidateRect(const cRect& r) {
    if (hwnd == nullptr) return;
    const platform::Rect rect = r.toRECT();
    platform::invalidate(hwnd, &rect);
    // Paints at once instead of waiting for the paint message to come up in the queue.
    platform::updateWindow(hwnd);
}

cGUIArea* cWindow::getRoot() {
    return root;
}
void cWindow::setRoot(cGUIArea* r) {
    root = r;
}
void cWindow::build() {}

void cWindow::setBounds(int x, int y, int width, int height, bool repaint) {
    if (hwnd == nullptr) return;
    // The root takes the new size first, as getWidth and getHeight answer from it.
    if (root != nullptr) root->setSize(width, height);
    platform::moveWindow(hwnd, x, y, width, height, repaint);
}

void cWindow::resize(int width, int height, bool repaint) {
    setBounds(getScreenX(), getScreenY(), width, height, repaint);
}

void cWindow::fillRect(int left, int top, int right, int bottom, int r, int g, int b) {
    // The order changes here: cRect takes left, right, top, bottom.
    fillRect(cRect(left, right, top, bottom), r, g, b);
}

void cWindow::fillRect(const cRect& rect, int r, int g, int b) {
    if (hwnd != nullptr && hdc) hdc->fillRect(rect.toRECT(), colour(r, g, b));
}

void cWindow::fillPolygon(const platform::Point* points, int count, int r, int g, int b) {
    if (hwnd != nullptr && hdc && count > 0)
        hdc->fillPolygon(points, std::size_t(count), colour(r, g, b));
}

void cWindow::drawLine(int x0, int y0, int x1, int y1, int r, int g, int b) {
    if (hwnd != nullptr && hdc) hdc->drawLine(x0, y0, x1, y1, colour(r, g, b));
}

void cWindow::setBackgroundMode(int mode) {
    if (!hdc) return;
    // Modes other than 1 and 2 leave the current setting as it is.
    if (mode == 1) hdc->setBackgroundMode(platform::BackgroundMode::opaque);
    if (mode == 2) hdc->setBackgroundMode(platform::BackgroundMode::transparent);
}

void cWindow::setTextColor(int r, int g, int b) {
    if (hdc) hdc->setTextColour(colour(r, g, b));
}

void cWindow::setBackgroundColor(int r, int g, int b) {
    if (hwnd != nullptr && hdc) hdc->setBackgroundColour(colour(r, g, b));
}

void cWindow::drawText(int x, int y, const char* utf8Text, cFont* font, int alignFlags) {
    if (hwnd == nullptr || !hdc || utf8Text == nullptr) return;
    hdc->selectFont(font != nullptr ? font->getHandle() : nullptr);
    // Only the bits 2 and 8 get through: 0x1A becomes 0x0A.
    hdc->setTextAlign(uint32_t(alignFlags) & 0x0A);
    const std::u16string text = platform::utf8ToUtf16(utf8Text);
    // With the terminator counted, 1023 units are the longest text drawn.
    if (text.size() + 1 > textBufferUnits) return; // does not fit the buffer: not drawn
    hdc->textOut(x, y, text);
}

void cWindow::measureText(const char* utf8Text, cFont* font, int& width, int& height) {
    if (hwnd == nullptr || !hdc) {
        // A size of -1 tells the caller that there was nothing to measure with, as opposed to an
        // empty text.
        width = height = -1;
        return;
    }
    hdc->selectFont(font != nullptr ? font->getHandle() : nullptr);
    std::u16string text = utf8Text != nullptr ? platform::utf8ToUtf16(utf8Text) : u"";
    // An overlong text is measured as empty, which agrees with drawText leaving it out.
    if (text.size() + 1 > textBufferUnits) text.clear(); // the conversion failed: nothing
    const platform::TextSize size = hdc->textExtent(text);
    width = size.width;
    height = size.height;
}

void cWindow::blit(int x, int y, int width, int height, const void* pixels) {
    if (hwnd == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    // A context of its own makes this depend on the handle alone and not on hdc.
    platform::DrawContext fresh(hwnd);
    platform::DibImage image;
    image.header.width = width;
    image.header.height = height; // positive: the first row is the bottom one
    image.header.bitCount = 32;
    // At 32 bits a pixel the rows need no padding, so the caller provides width * height * 4
    // bytes: 200 for an image of 10 by 5.
    image.bits = static_cast<const uint8_t*>(pixels);
    fresh.drawDib(x, y, width, height, 0, 0, image);
}

int cWindow::getScreenX() {
    platform::Rect r;
    // The system's position counts only for a window with a parent; without one, or when the query
    // fails, the offset alone is the answer.
    if (parent != nullptr && platform::windowRect(hwnd, r)) return r.left + screenOffsetX;
    return screenOffsetX;
}

int cWindow::getScreenY() {
    platform::Rect r;
    if (parent != nullptr && platform::windowRect(hwnd, r)) return r.top + screenOffsetY;
    return screenOffsetY;
}

int cWindow::getWidth() {
    return root != nullptr ? root->width : 0;
}
int cWindow::getHeight() {
    return root != nullptr ? root->height : 0;
}
cGlobalHandlerPool* cWindow::getHandlerPool() {
    return handlerPool.get();
}
platform::DrawContext* cWindow::getDC() {
    return hdc.get();
}
int cWindow::getReserved() {
    return reserved;
}
platform::WindowHandle* cWindow::getHandle() {
    // Points at the member itself, so the caller sees the handle change at init and destroy.
    return &hwnd;
}

void cWindow::moveTo(int x, int y) {
    if (hwnd != nullptr) platform::moveWindow(hwnd, x, y, getWidth(), getHeight(), true);
}

void cWindow::setHandle(platform::WindowHandle h) {
    hwnd = h;
}
void cWindow::empty() {}

platform::SurfaceView* cWindow::surfaceView() {
    platform::Surface* surface = platform::windowSurface(hwnd);
    if (surface == nullptr || surface->data() == nullptr) return nullptr;
    // The one view object is refilled on each call, so a pointer from an earlier call shows the
    // new values too. The clip starts out as the whole surface.
    view.pixels = surface->data();
    view.rowPixels = view.width = view.clipRight = surface->width();
    view.height = view.clipBottom = surface->height();
    view.clipLeft = view.clipTop = 0;
    return &view;
}

void cWindow::paintRect(const cRect& rect) {
    // The event takes a pointer that can be written through, so it gets a copy and the caller's
    // rectangle stays unchanged. The root must not be null here; paintMessage checks it.
    cRect update = rect;
    root->handleEvent(0, 0, &update, evCollectDirty);
    root->handleEvent(0, 0, this, evDraw);
}

void cWindow::paintMessage() {
    const platform::WindowHandle painting = hwnd;
    const platform::Region region = platform::updateRegion(painting);
    platform::beginPaint(painting);
    try {
        if (root != nullptr) {
            // A region of several rectangles is painted piece by piece, which spares the parts
            // between them; otherwise the bounds describe it fully.
            if (region.kind() == platform::RegionKind::complex)
                for (const platform::Rect& r : region.rects()) paintRect(cRect(r));
            else
                paintRect(cRect(region.bounds()));
        }
    } catch (...) {
        // endPaint has to match beginPaint even when drawing throws; the exception then travels on
        // to the caller.
        platform::endPaint(painting);
        throw;
    }
    platform::endPaint(painting);
}

intptr_t cWindow::handleMessage(platform::WindowHandle h, platform::Message message,
                                uintptr_t wParam, intptr_t lParam) {
    using platform::Message;
    // Presses are kept inside the window; releases keep their place, so that a release outside
    // never lands on a widget at the edge.
    const auto clamped = [](int v) { return v < 0 ? 0 : v; };
    const int px = platform::pointX(lParam), py = platform::pointY(lParam);
    switch (message) {
    case Message::init: {
        hwnd = h;
        hdc = std::make_unique<platform::DrawContext>(h);
        // The handle and context are set by now, so build can already use them, and the root is
        // read only afterwards.
        build();
        if (root != nullptr) {
            root->setWindow(this);
            root->relayout();
        }
        platform::setWindowStyle(h, 0);
        // The window keeps no cursor of its own; the current one is applied at each setCursor
        // message below.
        platform::setWindowCursor(h, nullptr);
        // Centred on the work area of the screen that shows it, and kept on it: its top left
        // corner stays in, also when the window is larger.
        cRect work;
        getWorkArea(work, *this);
        const auto centred = [](int low, int high, int size) {
            // In 0 to 1000, a size of 400 starts at 300. A size of 1200 gives -100, then -200 from
            // the upper limit, and the outer max brings it back to 0.
            return std::max(low, std::min(low + (high - low) / 2 - size / 2, high - size));
        };
        moveTo(centred(work.left, work.right, getWidth()),
               centred(work.top, work.bottom, getHeight()));
        return 1;
    }
    case Message::destroy:
        hdc.reset();
        // The entry is found by handle, so this must come before hwnd is cleared. Later messages
        // for the handle find no object, and dialogProc answers them with 0.
        unregister(hwnd, this);
        hwnd = nullptr;
        if (root != nullptr) root->setWindow(nullptr);
        return 1;
    case Message::nextControl:
        return 1;
    case Message::paint:
        paintMessage();
        return 1;
    case Message::setCursor:
        applyCurrentCursor();
        return 1;
    case Message::keyDown: {
        int code = int(wParam);
        // Code 101 becomes 53, the code of the main digit 5.
        if (code >= 96 && code <= 105) code -= 48; // keypad digits as main digits
        int character = platform::keyToChar(code);
        // The comma and the point arrive as the same character, whichever key the layout offers.
        if (character == ',') character = '.';
        if (character != 0 && root != nullptr) root->handleEvent(0, 0, &character, evChar);
        return 1;
    }
    case Message::command: {
        const int id = platform::commandId(wParam);
        // Commands other than OK and Cancel give 0 and are dropped.
        int code = id == platform::commandOk ? 13 : id == platform::commandCancel ? 31 : 0;
        if (code != 0 && root != nullptr) root->handleEvent(0, 0, &code, evChar);
        return 1;
    }
    case Message::close: {
        // The close button: Escape where the window has one, and the window closes in any
        // case, as cancelled.
        int code = 31;
        if (root != nullptr) root->handleEvent(0, 0, &code, evChar);
        // The root may have closed the window while handling the character; the test keeps it from
        // being closed twice.
        if (isOpen && hwnd == h) close();
        return 1;
    }
    case Message::mouseMove:
        if (root != nullptr) root->handleEvent(px, py, this, evMouseMove);
        return 1;
    case Message::leftDown:
        // With the capture held, the release reaches this window even when the pointer has left
        // it.
        platform::setCapture(h);
        if (root != nullptr)
            root->handleEvent(clamped(px), clamped(py), getHandlerPool(), evLeftDown);
        return 1;
    case Message::leftUp:
        platform::releaseCapture();
        if (root != nullptr) root->handleEvent(px, py, getHandlerPool(), evLeftUp);
        return 1;
    case Message::leftDouble:
        if (root != nullptr)
            root->handleEvent(clamped(px), clamped(py), getHandlerPool(), evDoubleClick);
        return 1;
    case Message::rightDown:
        platform::setCapture(h);
        if (root != nullptr)
            root->handleEvent(clamped(px), clamped(py), getHandlerPool(), evRightDown);
        return 1;
    case Message::rightUp:
        platform::releaseCapture();
        if (root != nullptr) root->handleEvent(px, py, getHandlerPool(), evRightUp);
        return 1;
    default:
        return 0;
    }
}

cDialogModalWindow::cDialogModalWindow(cGUIArea* root, cWindow* parent)
    : cDialogWindow(root, parent) {}

void cDialogModalWindow::open() {
    EmptyTemplate templ;
    isOpen = true;
    intptr_t result = 0;
    try {
        // Blocks until the dialog ends, so init, all input and destroy are handled inside this
        // call.
        result = platform::runModal(templ.creation.bytes(), templ.creation.size(), ownerHandle(),
                                    dialogProc, reinterpret_cast<intptr_t>(this));
    } catch (...) {
        // Ends a dialog that is still up and clears isOpen before the exception goes on.
        close();
        throw;
    }
    if (result == 0) platform::messageBox(nullptr, "dialog failure", "gui error", platform::boxOk);
}

void cDialogModalWindow::close() {
    if (isOpen && hwnd != nullptr) {
        // The result must not be 0, which open reports as a failure.
        platform::endModal(hwnd, 1);
        if (root != nullptr) root->handleEvent(0, 0, nullptr, evClose);
    }
    isOpen = false;
}

void setCurrentWindow(cWindow* window) {
    auto& windows = map();
    if (currentWindow != nullptr) {
        // The former current window leaves the map as well; setting the same window again removes
        // its entry and puts it back.
        unregister(currentWindow->hwnd, currentWindow);
        currentWindow = nullptr;
    }
    if (window != nullptr) {
        currentWindow = window;
        // The handle is the key, so the window needs its handle before it is made current.
        windows[window->hwnd] = window;
    }
    resetCursorState();
}

void clearCurrentWindow() {
    // The map entry stays, unlike with setCurrentWindow(nullptr), so messages still reach the
    // window.
    currentWindow = nullptr;
}
cWindow* getCurrentWindow() {
    return currentWindow;
}

platform::WindowHandle getCurrentWindowHandle() {
    return currentWindow != nullptr ? currentWindow->hwnd : nullptr;
}

cWindow* findWindow(platform::WindowHandle hwnd) {
    // A lookup does not create the map; before the first registration there is nothing to find.
    if (windowMap == nullptr) return nullptr;
    const auto found = windowMap->find(hwnd);
    return found != windowMap->end() ? found->second : nullptr;
}

intptr_t dialogProc(platform::WindowHandle hwnd, platform::Message message, uintptr_t wParam,
                    intptr_t lParam) {
    if (cWindow* window = findWindow(hwnd))
        return window->handleMessage(hwnd, message, wParam, lParam);
    // An unknown handle is accepted only at init, whose lParam carries the object that open passed
    // in.
    if (message != platform::Message::init) return 0;
    auto* window = reinterpret_cast<cWindow*>(lParam);
    if (window == nullptr) return 0;
    // Registered before init is handled, since building and moving the window can send it further
    // messages that must find the object.
    map()[hwnd] = window;
    return window->handleMessage(hwnd, message, wParam, lParam);
}

void getWorkArea(cRect& out, cWindow& window) {
    platform::Rect monitor;
    const platform::MonitorHandle m = platform::monitorFromWindow(window.hwnd);
    if (m == nullptr || !platform::monitorRect(m, monitor)) {
        out = cRect(0, platform::screenWidth(), 0, platform::screenHeight());
        return;
    }
    out = cRect(monitor);
    platform::Rect bar;
    if (!platform::taskbarRect(bar)) return;
    // The bar counts for the monitor that holds its centre, so a bar on another screen takes
    // nothing off this one.
    const int centreX = bar.left + (bar.right - bar.left) / 2;
    const int centreY = bar.top + (bar.bottom - bar.top) / 2;
    const bool onMonitor = centreX >= monitor.left && centreX < monitor.right &&
                           centreY >= monitor.top && centreY < monitor.bottom;
    if (!onMonitor) return;
    const int barWidth = bar.right - bar.left, barHeight = bar.bottom - bar.top;
    // The same thickness comes off both opposite sides, wherever the bar is.
    if (barWidth > barHeight) {
        // On a monitor of 1920 by 1080 with a bar 40 high at the bottom, the area runs from 40 to
        // 1040.
        out.top = int16_t(out.top + barHeight);
        out.bottom = int16_t(out.bottom - barHeight);
    } else {
        out.left = int16_t(out.left + barWidth);
        out.right = int16_t(out.right - barWidth);
    }
}

} // namespace GUI
