#include "platform/X11Display.h"

#include "platform/ColorPicker.h"
#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/FileDialog.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "platform/Surface.h"
#include "platform/TemporaryFile.h"
#include "platform/Utf.h"
#include "platform/WindowSetup.h"
#include "platform/WindowState.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Xlib last: its macros (None, Bool, Status ...) must not meet the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace platform {

namespace {

// Two presses of one button this close in time and place make a double click.
constexpr Time doubleClickMs = 500;
constexpr int doubleClickSlop = 2;

constexpr long windowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                              StructureNotifyMask | FocusChangeMask;
constexpr unsigned grabEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

// What the lost-connection handler prints; set while a display is open.
char lostMessage[512];

int lostConnection(::Display*) {
    // Xlib cannot go on after this; nothing of the run may be written now, and no temporary of
    // it may stay: this module's, and those of the host that gave its cleanup.
    removeAllPendingFiles();
    const ssize_t ignored = ::write(2, lostMessage, std::strlen(lostMessage));
    (void)ignored;
    ::_exit(1);
}

// While the display closes, the run needs it no more: a connection found lost then ends nothing.
int lostWhileClosing(::Display*) {
    return 0;
}

void goOnWhileClosing(::Display*, void*) {}

int ignoreError(::Display*, XErrorEvent*) {
    // Requests on windows that went away meanwhile, grabs of windows not yet shown: nothing
    // to do about them.
    return 0;
}

// The window system's key code of a key; 0 for keys it has none for.
int keyCode(XKeyEvent& event) {
    KeySym plain = XLookupKeysym(&event, 0);
    if (IsKeypadKey(plain)) {
        // The keypad follows Num Lock: its digits only when it is on.
        char ignored[8];
        XLookupString(&event, ignored, sizeof ignored, &plain, nullptr);
    }
    if (plain >= XK_0 && plain <= XK_9) return key::digit0 + int(plain - XK_0);
    if (plain >= XK_a && plain <= XK_z) return key::letterA + int(plain - XK_a);
    if (plain >= XK_A && plain <= XK_Z) return key::letterA + int(plain - XK_A);
    if (plain >= XK_KP_0 && plain <= XK_KP_9) return key::numpad0 + int(plain - XK_KP_0);
    switch (plain) {
    case XK_space:
        return key::space;
    case XK_BackSpace:
        return key::backspace;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return key::tab;
    case XK_Return:
    case XK_KP_Enter:
        return key::enter;
    case XK_Escape:
        return key::escape;
    case XK_comma:
        return key::comma;
    case XK_minus:
        return key::minus;
    case XK_period:
        return key::period;
    case XK_KP_Multiply:
        return key::multiply;
    case XK_KP_Add:
        return key::add;
    case XK_KP_Separator:
        return key::separator;
    case XK_KP_Subtract:
        return key::subtract;
    case XK_KP_Decimal:
        return key::decimal;
    case XK_KP_Divide:
        return key::divide;
    case XK_Left:
        return key::left;
    case XK_Up:
        return key::up;
    case XK_Right:
        return key::right;
    case XK_Down:
        return key::down;
    default:
        return 0;
    }
}

// The input method that turns keys into text: the one the user's locale and XMODIFIERS name,
// else Xlib's own, which reads any keyboard layout. The process's locale is left as it was;
// the method keeps the one it was opened in. Null when there is none.
XIM openInputMethod(::Display* display) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string before = current != nullptr ? current : "C";
    XIM method = nullptr;
    if (std::setlocale(LC_CTYPE, "") != nullptr && XSupportsLocale() &&
        XSetLocaleModifiers("") != nullptr)
        method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (method == nullptr && XSetLocaleModifiers("@im=none") != nullptr)
        method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (method == nullptr && std::setlocale(LC_CTYPE, "C") != nullptr &&
        XSetLocaleModifiers("@im=none") != nullptr)
        method = XOpenIM(display, nullptr, nullptr, nullptr);
    std::setlocale(LC_CTYPE, before.c_str());
    return method;
}

// The window's input context, in a style that needs no windows of its own; null when the
// method offers none.
XIC makeInputContext(XIM method, ::Window window) {
    if (method == nullptr) return nullptr;
    for (const long style : {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNone | XIMStatusNone})
        if (XIC context = XCreateIC(method, XNInputStyle, style, XNClientWindow, window,
                                    XNFocusWindow, window, nullptr))
            return context;
    return nullptr;
}

// The character a key symbol stands for where it names one itself (Latin-1, and the symbols
// made of a Unicode value); 0 for the others.
char32_t unicodeOf(KeySym symbol) {
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF))
        return char32_t(symbol);
    if (symbol >= 0x01000100 && symbol <= 0x0110FFFF) return char32_t(symbol - 0x01000000);
    return 0;
}

// The printable characters a key types, whole in any script (as UTF-8 from the input context,
// or without one from the key's symbol); empty for the other keys.
std::u16string typedText(XKeyEvent& event, XIC context) {
    std::u16string typed;
    if (context != nullptr) {
        std::vector<char> buffer(64);
        KeySym symbol = NoSymbol;
        Status status = 0;
        int n =
            Xutf8LookupString(context, &event, buffer.data(), int(buffer.size()), &symbol, &status);
        if (status == XBufferOverflow) {
            buffer.resize(std::size_t(n));
            n = Xutf8LookupString(context, &event, buffer.data(), int(buffer.size()), &symbol,
                                  &status);
        }
        if (status == XLookupChars || status == XLookupBoth)
            typed = utf8ToUtf16(std::string(buffer.data(), std::size_t(n)));
    } else {
        char ignored[16];
        KeySym symbol = NoSymbol;
        XLookupString(&event, ignored, sizeof ignored, &symbol, nullptr);
        if (const char32_t c = unicodeOf(symbol)) appendUtf16(typed, c);
    }
    std::u16string text;
    for (char16_t c : typed)
        if (c >= 0x20 && c != 0x7F) text.push_back(c);
    return text;
}

// An 8-bit channel value placed in the bits of a visual's mask.
unsigned long inMask(int value, unsigned long mask) {
    int shift = 0, bits = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    for (; mask & 1; mask >>= 1) ++bits;
    const unsigned long v = (unsigned long)value;
    return (bits >= 8 ? v << (bits - 8) : v >> (8 - bits)) << shift;
}

// The visual the windows are drawn in: pixels are placed by channel masks, so a TrueColor one.
struct Drawing {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0; // 0: the screen's own
};

const char* visualClassName(int visualClass) {
    switch (visualClass) {
    case StaticGray:
        return "StaticGray";
    case GrayScale:
        return "GrayScale";
    case StaticColor:
        return "StaticColor";
    case PseudoColor:
        return "PseudoColor";
    case TrueColor:
        return "TrueColor";
    case DirectColor:
        return "DirectColor";
    default:
        return "of an unknown kind";
    }
}

// The screen's default visual when it is TrueColor, else its TrueColor visual of 24 bits, else
// its deepest of at least 15 bits, with a colormap of its own. False with the reason when the
// screen has none to draw in.
bool chooseDrawing(::Display* display, int screen, const std::string& name, Drawing& out,
                   std::string& why) {
    Visual* standard = DefaultVisual(display, screen);
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(standard);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    const int standardClass = found != nullptr && count > 0 ? found->c_class : -1;
    if (found != nullptr) XFree(found);
    if (standardClass == TrueColor) {
        out = Drawing{standard, DefaultDepth(display, screen), 0};
        return true;
    }
    wanted.screen = screen;
    wanted.c_class = TrueColor;
    found = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
    const XVisualInfo* best = nullptr;
    for (int i = 0; i < count; ++i) {
        const XVisualInfo& v = found[i];
        if (v.depth < 15) continue;
        if (best == nullptr || (best->depth != 24 && (v.depth == 24 || v.depth > best->depth)))
            best = &v;
    }
    if (best != nullptr)
        out =
            Drawing{best->visual, best->depth,
                    XCreateColormap(display, RootWindow(display, screen), best->visual, AllocNone)};
    if (found != nullptr) XFree(found);
    if (best != nullptr) return true;
    why = "cannot draw on the X display \"" + name + "\": its screen is " +
          std::to_string(DefaultDepth(display, screen)) + "-bit " + visualClassName(standardClass) +
          ", with no TrueColor visual of 15 bits or more";
    return false;
}

bool hasControls(WindowHandle window) {
    const detail::WindowRecord* w = detail::find(window);
    return w != nullptr && !w->controls.empty();
}

class X11Backend : public DisplayBackend {
public:
    // The display's lost-connection handler is already lostConnection; previousLost is the
    // one it replaced, put back when the display closes.
    X11Backend(::Display* display, const std::string& name, const Drawing& drawing,
               XIOErrorHandler previousLost);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    bool waitForInput() override;
    void takeArrivedInput() override;
    void windowChanged(WindowHandle window) override;
    void windowDestroyed(WindowHandle window) override;
    void windowPainted(WindowHandle window) override;
    void captureChanged() override;
    void cursorChanged() override { cursorStale_ = true; }
    void updateClock() override { syncClock(); }

    unsigned long xWindowOf(WindowHandle window) const {
        const auto found = shown_.find(window);
        return found == shown_.end() ? 0 : found->second.xWindow;
    }

private:
    struct Shown {
        ::Window xWindow = 0;
        bool overrideRedirect = false;
        bool mapRequested = false;
        bool mapped = false;
        bool reparented = false; // by a window manager: its events give frame coordinates
        XIC input = nullptr;     // turns its keys into text
        Rect placed;
        // The pixels the X window was last given, to send only what changed.
        std::vector<Pixel> sent;
        int sentWidth = 0, sentHeight = 0;
    };
    struct Press {
        unsigned button = 0;
        Time time = 0;
        Point at;
        WindowHandle window = nullptr;
    };

    Shown* shownOf(WindowHandle window);
    WindowHandle windowOf(::Window xWindow) const;
    void create(WindowHandle window, Shown& shown);
    void setTitle(::Window xWindow, const std::u16string& title);
    void putPixels(WindowHandle window, const Shown& shown, const Rect& area);
    void sendChanges(WindowHandle window);
    void prepareToWait();
    void applyCursor();
    ::Cursor cursorFor(CursorHandle cursor);
    void grab();
    void takeEvents();
    void handle(XEvent& event);
    void pointerEvent(WindowHandle window, XEvent& event);
    void keyEvent(XKeyEvent& event, XIC input);
    // Drops what is kept of a window that leaves the display.
    void forget(WindowHandle window);
    void placedByDisplay(WindowHandle window, Shown& shown, const XConfigureEvent& event);
    void takeScreen();
    bool closeLostWindow();
    void syncClock();
    uint64_t realClock() const;

    ::Display* display_;
    std::string name_;
    int screen_;
    ::Window root_;
    Visual* visual_;
    int depth_;
    Colormap colormap_; // 0: the screen's own
    GC gc_;
    XIM inputMethod_;
    bool directPixels_; // the visual stores pixels as our surfaces do: 0x00RRGGBB
    // The bits of a pixel beyond the visual's channels, all set: an alpha channel, which a
    // compositing display blends by, makes the windows opaque.
    unsigned long opaque_;
    int byteOrder_;
    Atom protocols_, deleteWindow_, netName_, utf8_;
    std::map<WindowHandle, Shown> shown_;
    std::map<CursorHandle, ::Cursor> cursors_;
    ::Cursor arrow_, hidden_;
    ::Cursor applied_ = 0;
    bool cursorStale_ = true;
    WindowHandle grabbed_ = nullptr;
    Press lastPress_;
    bool pressOnControl_ = false;
    // Windows whose X window another client destroyed: each is closed as cancelled, the
    // windows of its modal run first; closeRequests_ counts the requests since one last went.
    std::set<WindowHandle> lost_;
    int closeRequests_ = 0;
    int unsettled_ = 0;
    std::chrono::steady_clock::time_point start_;
    uint64_t clockAtStart_;
    XErrorHandler previousErrors_;
    XIOErrorHandler previousLost_;
    MessageBoxHandler previousBoxes_;
    FileDialogHandler previousFileDialogs_;
    ColorPickerHandler previousColorPicker_;
};

X11Backend::X11Backend(::Display* display, const std::string& name, const Drawing& drawing,
                       XIOErrorHandler previousLost)
    : display_(display), name_(name), screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)), visual_(drawing.visual), depth_(drawing.depth),
      colormap_(drawing.colormap), gc_(DefaultGC(display, screen_)),
      inputMethod_(openInputMethod(display)), start_(std::chrono::steady_clock::now()),
      clockAtStart_(detail::state().clock), previousLost_(previousLost) {
    int formats = 0;
    int bitsPerPixel = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display_, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == depth_) bitsPerPixel = list[i].bits_per_pixel;
        XFree(list);
    }
    directPixels_ = depth_ == 24 && bitsPerPixel == 32 && visual_->red_mask == 0xFF0000 &&
                    visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF;
    const unsigned long pixelBits = depth_ >= 32 ? 0xFFFFFFFFul : (1ul << depth_) - 1;
    opaque_ = pixelBits & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
    if (colormap_ != 0) {
        // A visual of another depth than the screen's needs a GC of its own.
        const Pixmap sample = XCreatePixmap(display_, root_, 1, 1, unsigned(depth_));
        gc_ = XCreateGC(display_, sample, 0, nullptr);
        XFreePixmap(display_, sample);
    }
    const uint32_t probe = 1;
    byteOrder_ = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? LSBFirst : MSBFirst;
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    arrow_ = XCreateFontCursor(display_, XC_left_ptr);
    const char blank[1] = {0};
    const Pixmap empty = XCreateBitmapFromData(display_, root_, blank, 1, 1);
    XColor black{};
    hidden_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(display_, empty);

    previousErrors_ = XSetErrorHandler(ignoreError);
    previousBoxes_ = setMessageBoxHandler(
        [](const void* owner, const std::string& text, const std::string& title, unsigned flags) {
            WindowHandle window = static_cast<WindowHandle>(const_cast<void*>(owner));
            const int answer = showMessageForm(window, text, title, flags);
            return answer != 0 ? answer : printMessageBox(text, title);
        });
    previousFileDialogs_ = setFileDialogHandler(showPathForm);
    previousColorPicker_ = setColorPickerHandler(showColorForm);
    takeScreen();
}

void X11Backend::takeScreen() {
    // Windows are placed on the display's screen, and kept off the panels that the window
    // manager keeps free (its work area, when it names one): the larger strip it leaves stands
    // for the taskbar.
    const int width = DisplayWidth(display_, screen_), height = DisplayHeight(display_, screen_);
    setScreenSize(width, height);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom workArea = XInternAtom(display_, "_NET_WORKAREA", False);
    Rect bar{};
    if (XGetWindowProperty(display_, root_, workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        const long* area = reinterpret_cast<const long*>(data);
        const int strips[4] = {int(area[1]), height - int(area[1] + area[3]), int(area[0]),
                               width - int(area[0] + area[2])};
        const Rect places[4] = {{0, 0, width, strips[0]},
                                {0, height - strips[1], width, height},
                                {0, 0, strips[2], height},
                                {width - strips[3], 0, width, height}};
        const int widest = int(std::max_element(strips, strips + 4) - strips);
        if (strips[widest] > 0 && strips[widest] < std::min(width, height)) bar = places[widest];
    }
    if (data != nullptr) XFree(data);
    setTaskbar(bar.right > bar.left ? &bar : nullptr);
}

X11Backend::~X11Backend() {
    DisplayBackend* const installed = setDisplayBackend(nullptr);
    if (installed != this) setDisplayBackend(installed);
    setMessageBoxHandler(previousBoxes_);
    setFileDialogHandler(previousFileDialogs_);
    setColorPickerHandler(previousColorPicker_);
    // Closed while errors are still ignored: the answers to requests on windows that went away
    // meanwhile may arrive only now. The run may have written its files since the dialog
    // ended, and a server gone meanwhile must not end it as a lost display does.
    XSetIOErrorHandler(lostWhileClosing);
    XSetIOErrorExitHandler(display_, goOnWhileClosing, nullptr);
    for (const auto& entry : shown_)
        if (entry.second.input != nullptr) XDestroyIC(entry.second.input);
    if (inputMethod_ != nullptr) XCloseIM(inputMethod_);
    if (colormap_ != 0) {
        XFreeGC(display_, gc_);
        XFreeColormap(display_, colormap_);
    }
    XCloseDisplay(display_);
    XSetErrorHandler(previousErrors_);
    XSetIOErrorHandler(previousLost_);
}

X11Backend::Shown* X11Backend::shownOf(WindowHandle window) {
    const auto found = shown_.find(window);
    return found == shown_.end() ? nullptr : &found->second;
}

WindowHandle X11Backend::windowOf(::Window xWindow) const {
    for (const auto& [window, shown] : shown_)
        if (shown.xWindow == xWindow) return window;
    return nullptr;
}

uint64_t X11Backend::realClock() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return clockAtStart_ +
           uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void X11Backend::syncClock() {
    const uint64_t now = realClock();
    const detail::State& s = detail::state();
    while (s.clock < now) advanceClock(unsigned(std::min<uint64_t>(now - s.clock, 1u << 30)));
}

void X11Backend::create(WindowHandle window, Shown& shown) {
    Rect r;
    windowRect(window, r);
    // Without a caption and opened while its owner holds the pointer: a list dropped from a
    // press, which the window manager must neither frame nor move.
    const WindowHandle owner = windowOwner(window);
    shown.overrideRedirect =
        (windowStyle(window) & styleCaption) == 0 && owner != nullptr && captureOwner() == owner;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = shown.overrideRedirect ? True : False;
    attributes.event_mask = windowEvents;
    attributes.background_pixmap = None;
    unsigned long valueMask = CWOverrideRedirect | CWEventMask | CWBackPixmap;
    if (colormap_ != 0) {
        // In a visual of its own: its colormap, and a border pixel of its depth.
        attributes.colormap = colormap_;
        attributes.border_pixel = 0;
        valueMask |= CWColormap | CWBorderPixel;
    }
    shown.xWindow =
        XCreateWindow(display_, root_, r.left, r.top, unsigned(std::max(r.right - r.left, 1)),
                      unsigned(std::max(r.bottom - r.top, 1)), 0, depth_, InputOutput, visual_,
                      valueMask, &attributes);
    shown.placed = r;
    shown.input = makeInputContext(inputMethod_, shown.xWindow);
    long methodEvents = 0;
    if (shown.input != nullptr &&
        XGetICValues(shown.input, XNFilterEvents, &methodEvents, nullptr) == nullptr)
        XSelectInput(display_, shown.xWindow, windowEvents | methodEvents);
    XSetWMProtocols(display_, shown.xWindow, &deleteWindow_, 1);
    setTitle(shown.xWindow, windowName(window));
    XClassHint hint{};
    char className[] = "tintora";
    hint.res_name = className;
    hint.res_class = className;
    XSetClassHint(display_, shown.xWindow, &hint);
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.x = r.left;
    size.y = r.top;
    size.min_width = size.max_width = std::max(r.right - r.left, 1);
    size.min_height = size.max_height = std::max(r.bottom - r.top, 1);
    XSetWMNormalHints(display_, shown.xWindow, &size);
    if (const Shown* ownerShown = shownOf(owner))
        XSetTransientForHint(display_, shown.xWindow, ownerShown->xWindow);
    XDefineCursor(display_, shown.xWindow, applied_ != 0 ? applied_ : arrow_);
}

void X11Backend::setTitle(::Window xWindow, const std::u16string& title) {
    const std::string utf8 = utf16ToUtf8(title);
    XChangeProperty(display_, xWindow, netName_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    // The plain name only in ASCII, which every window manager reads alike.
    std::string plain;
    for (char c : utf8) plain.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    XStoreName(display_, xWindow, plain.c_str());
}

void X11Backend::windowChanged(WindowHandle window) {
    if (!isWindow(window) || lost_.count(window) != 0) return;
    Shown* shown = shownOf(window);
    const bool visible = isVisible(window);
    if (shown == nullptr) {
        if (!visible) return;
        shown = &shown_[window];
        create(window, *shown);
        // A press after a window came or went belongs to what is on the screen now: it makes no
        // double click with the one before.
        lastPress_ = Press{};
    }
    Rect r;
    windowRect(window, r);
    const Rect& p = shown->placed;
    if (r.left != p.left || r.top != p.top || r.right != p.right || r.bottom != p.bottom) {
        const unsigned width = unsigned(std::max(r.right - r.left, 1));
        const unsigned height = unsigned(std::max(r.bottom - r.top, 1));
        if (r.right - r.left != p.right - p.left || r.bottom - r.top != p.bottom - p.top) {
            XSizeHints size{};
            size.flags = PMinSize | PMaxSize;
            size.min_width = size.max_width = int(width);
            size.min_height = size.max_height = int(height);
            XSetWMNormalHints(display_, shown->xWindow, &size);
        }
        XMoveResizeWindow(display_, shown->xWindow, r.left, r.top, width, height);
        shown->placed = r;
    }
    if (visible && !shown->mapRequested) {
        XMapRaised(display_, shown->xWindow);
        shown->mapRequested = true;
    } else if (!visible && shown->mapRequested) {
        XUnmapWindow(display_, shown->xWindow);
        shown->mapRequested = false;
        shown->mapped = false;
    }
    if (visible) {
        const std::vector<WindowHandle> top = windowsTopFirst();
        if (!top.empty() && top.front() == window) XRaiseWindow(display_, shown->xWindow);
        if (activeWindow() == window && shown->mapped && !shown->overrideRedirect)
            XSetInputFocus(display_, shown->xWindow, RevertToParent, CurrentTime);
    }
}

void X11Backend::windowDestroyed(WindowHandle window) {
    if (lost_.erase(window) != 0) closeRequests_ = 0;
    Shown* shown = shownOf(window);
    if (shown == nullptr) return;
    if (grabbed_ == window) {
        XUngrabPointer(display_, CurrentTime);
        grabbed_ = nullptr;
    }
    const ::Window xWindow = shown->xWindow;
    forget(window);
    XDestroyWindow(display_, xWindow);
    // Gone from the screen now, not when the program next waits: a run goes on filtering after
    // its dialog, and a window left standing there looks hung.
    XFlush(display_);
}

void X11Backend::forget(WindowHandle window) {
    if (Shown* shown = shownOf(window))
        if (shown->input != nullptr) XDestroyIC(shown->input);
    shown_.erase(window);
    if (grabbed_ == window) grabbed_ = nullptr;
    lastPress_ = Press{};
}

void X11Backend::windowPainted(WindowHandle window) {
    if (shownOf(window) == nullptr) return;
    if (hasControls(window)) paintControls(window);
    sendChanges(window);
}

void X11Backend::putPixels(WindowHandle window, const Shown& shown, const Rect& area) {
    const Surface* surface = windowSurface(window);
    if (surface == nullptr) return;
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, surface->width());
    const int bottom = std::min(area.bottom, surface->height());
    if (right <= left || bottom <= top) return;
    const unsigned width = unsigned(right - left), height = unsigned(bottom - top);
    XImage* image = nullptr;
    std::vector<Pixel> converted;
    if (directPixels_) {
        // The surface's own rows, sent as they are.
        image = XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0,
                             const_cast<char*>(reinterpret_cast<const char*>(surface->row(0))),
                             unsigned(surface->width()), unsigned(surface->height()), 32,
                             surface->width() * 4);
        if (image == nullptr) return;
        image->byte_order = byteOrder_;
        XPutImage(display_, shown.xWindow, gc_, image, left, top, left, top, width, height);
    } else {
        converted.assign(std::size_t(width) * height, 0);
        image = XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0,
                             reinterpret_cast<char*>(converted.data()), width, height, 32, 0);
        if (image == nullptr) return;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const Pixel p = surface->pixel(left + int(x), top + int(y));
                XPutPixel(image, int(x), int(y),
                          opaque_ | inMask(redOf(p), visual_->red_mask) |
                              inMask(greenOf(p), visual_->green_mask) |
                              inMask(blueOf(p), visual_->blue_mask));
            }
        XPutImage(display_, shown.xWindow, gc_, image, 0, 0, left, top, width, height);
    }
    image->data = nullptr; // the pixels are not the image's to free
    XDestroyImage(image);
}

void X11Backend::sendChanges(WindowHandle window) {
    Shown* shown = shownOf(window);
    const Surface* surface = windowSurface(window);
    if (shown == nullptr || surface == nullptr || !shown->mapped) return;
    const int width = surface->width(), height = surface->height();
    if (width == 0 || height == 0) return;
    if (shown->sentWidth != width || shown->sentHeight != height) {
        shown->sent.assign(std::size_t(width) * std::size_t(height), 0);
        shown->sentWidth = width;
        shown->sentHeight = height;
        putPixels(window, *shown, Rect{0, 0, width, height});
        for (int y = 0; y < height; ++y)
            std::copy(surface->row(y), surface->row(y) + width,
                      shown->sent.begin() + std::ptrdiff_t(y) * width);
        return;
    }
    // The box around every pixel that changed since the last copy.
    Rect box{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const Pixel* now = surface->row(y);
        const Pixel* before = shown->sent.data() + std::size_t(y) * std::size_t(width);
        if (std::equal(now, now + width, before)) continue;
        int first = 0, last = width - 1;
        while (now[first] == before[first]) ++first;
        while (now[last] == before[last]) --last;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last + 1);
        box.top = std::min(box.top, y);
        box.bottom = y + 1;
    }
    if (box.right <= box.left) return;
    putPixels(window, *shown, box);
    for (int y = box.top; y < box.bottom; ++y)
        std::copy(surface->row(y) + box.left, surface->row(y) + box.right,
                  shown->sent.begin() + std::ptrdiff_t(y) * width + box.left);
}

::Cursor X11Backend::cursorFor(CursorHandle cursor) {
    if (cursor == nullptr || !pointerShown()) return hidden_;
    if (cursor == arrowCursor()) return arrow_;
    const auto found = cursors_.find(cursor);
    if (found != cursors_.end()) return found->second;
    CursorImage image;
    ::Cursor made = arrow_;
    if (cursorImage(cursor, image)) {
        // Two colours: dark pixels black, light ones white; the rest transparent.
        const int rowBytes = (image.width + 7) / 8;
        std::vector<char> ink(std::size_t(rowBytes) * std::size_t(image.height), 0);
        std::vector<char> mask(ink.size(), 0);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint32_t p =
                    image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
                if ((p >> 24) < 128) continue;
                const int light =
                    int(p >> 16 & 0xFF) * 30 + int(p >> 8 & 0xFF) * 59 + int(p & 0xFF) * 11;
                const std::size_t at = std::size_t(y) * std::size_t(rowBytes) + std::size_t(x / 8);
                mask[at] = char(mask[at] | 1 << (x % 8));
                if (light < 128 * 100) ink[at] = char(ink[at] | 1 << (x % 8));
            }
        const Pixmap source = XCreateBitmapFromData(display_, root_, ink.data(),
                                                    unsigned(image.width), unsigned(image.height));
        const Pixmap shape = XCreateBitmapFromData(display_, root_, mask.data(),
                                                   unsigned(image.width), unsigned(image.height));
        XColor black{}, white{};
        white.red = white.green = white.blue = 0xFFFF;
        made = XCreatePixmapCursor(display_, source, shape, &black, &white,
                                   unsigned(std::clamp(image.hotX, 0, image.width - 1)),
                                   unsigned(std::clamp(image.hotY, 0, image.height - 1)));
        XFreePixmap(display_, source);
        XFreePixmap(display_, shape);
    }
    cursors_[cursor] = made;
    return made;
}

void X11Backend::applyCursor() {
    if (!cursorStale_) return;
    cursorStale_ = false;
    const ::Cursor wanted = cursorFor(currentCursor());
    if (wanted == applied_) return;
    applied_ = wanted;
    for (const auto& entry : shown_) XDefineCursor(display_, entry.second.xWindow, wanted);
}

void X11Backend::captureChanged() {
    const WindowHandle owner = captureOwner();
    if (owner == grabbed_) return;
    grabbed_ = owner;
    if (owner == nullptr) {
        XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
        return;
    }
    grab();
}

void X11Backend::grab() {
    const Shown* shown = shownOf(grabbed_);
    if (shown == nullptr) return;
    // A window the window manager has not shown yet is grabbed once it appears.
    XGrabPointer(display_, shown->xWindow, False, grabEvents, GrabModeAsync, GrabModeAsync, None,
                 None, CurrentTime);
}

void X11Backend::prepareToWait() {
    for (const auto& entry : shown_) sendChanges(entry.first);
    applyCursor();
    XFlush(display_);
}

bool X11Backend::closeLostWindow() {
    if (lost_.empty()) return false;
    // A window that takes every close request without going would be asked without end.
    if (++closeRequests_ > 64)
        throw WindowSystemError("a window destroyed on the display does not close");
    const WindowHandle lost = *lost_.begin();
    // The innermost window of its modal run is asked first, so that the runs end in turn.
    WindowHandle target = activeWindow();
    WindowHandle owner = target;
    while (owner != nullptr && owner != lost) owner = windowOwner(owner);
    if (owner == nullptr) target = lost;
    detail::injectCall([target] {
        if (isWindow(target)) requestClose(target);
    });
    return true;
}

bool X11Backend::waitForInput() {
    if (closeLostWindow()) return true;
    prepareToWait();
    if (InputSource* source = detail::state().input) {
        // Steps (of a test) act on the server, so each waits until the display has settled:
        // what the last one caused has been taken and dispatched, and what is shown is on the
        // screen. After a round trip, every event the server owes has arrived.
        const detail::State& s = detail::state();
        XSync(display_, False);
        const std::size_t queued = s.queue.size();
        takeEvents();
        syncClock();
        // (A display that never settles still gets the next step now and then.)
        if ((s.queue.size() != queued || !s.timerQueue.empty()) && ++unsettled_ < 1000) return true;
        unsettled_ = 0;
        prepareToWait();
        XSync(display_, False);
        if (!source->nextInput()) return false;
        XSync(display_, False);
        takeEvents();
        syncClock();
        return true;
    }
    for (;;) {
        if (XPending(display_) > 0) {
            takeEvents();
            syncClock();
            return true;
        }
        syncClock();
        const int64_t timer = msUntilNextTimer();
        if (timer == 0) return true;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&fd, 1, timer < 0 ? -1 : int(std::min<int64_t>(timer, 1 << 30)));
    }
}

void X11Backend::takeArrivedInput() {
    prepareToWait();
    XSync(display_, False);
    takeEvents();
    syncClock();
}

void X11Backend::takeEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Of several moves in a row only the last counts.
        if (event.type == MotionNotify && XEventsQueued(display_, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type == MotionNotify && next.xmotion.window == event.xmotion.window) continue;
        }
        // What the input method takes (the keys of a composed character) is its own.
        if (XFilterEvent(&event, None)) continue;
        handle(event);
    }
}

void X11Backend::handle(XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    const WindowHandle window = windowOf(event.xany.window);
    Shown* shown = shownOf(window);
    if (shown == nullptr || !isWindow(window)) return;
    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        putPixels(window, *shown, Rect{e.x, e.y, e.x + e.width, e.y + e.height});
        break;
    }
    case MapNotify:
        shown->mapped = true;
        if (grabbed_ == window) grab();
        windowChanged(window); // the focus, now that it can be given
        break;
    case UnmapNotify:
        shown->mapped = false;
        break;
    case ReparentNotify:
        shown->reparented = event.xreparent.parent != root_;
        break;
    case ConfigureNotify:
        placedByDisplay(window, *shown, event.xconfigure);
        break;
    case DestroyNotify:
        // Destroyed by another client (ours are forgotten before they go): as Cancel, and never
        // shown again.
        lost_.insert(window);
        forget(window);
        break;
    case ClientMessage:
        if (event.xclient.message_type == protocols_ &&
            Atom(event.xclient.data.l[0]) == deleteWindow_) {
            // Closed by the window manager: as Cancel, unless the window takes no input now.
            detail::injectCall([window] {
                if (isWindow(window) && isEnabled(window)) requestClose(window);
            });
        }
        break;
    case KeyPress:
        keyEvent(event.xkey, shown->input);
        break;
    case FocusIn:
        if (shown->input != nullptr) XSetICFocus(shown->input);
        break;
    case FocusOut:
        if (shown->input != nullptr) XUnsetICFocus(shown->input);
        break;
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case EnterNotify:
    case LeaveNotify:
        pointerEvent(window, event);
        break;
    default:
        break;
    }
}

void X11Backend::placedByDisplay(WindowHandle window, Shown& shown, const XConfigureEvent& e) {
    // Only a window manager's word, or the plain event of an unframed window, is in screen
    // coordinates.
    if (!e.send_event && shown.reparented) return;
    Rect r;
    windowRect(window, r);
    if (e.x == r.left && e.y == r.top) return;
    const int width = r.right - r.left, height = r.bottom - r.top;
    shown.placed = Rect{e.x, e.y, e.x + width, e.y + height};
    const int x = e.x, y = e.y;
    detail::injectCall([=] {
        Rect now;
        if (windowRect(window, now)) moveWindow(window, x, y, width, height, false);
    });
}

void X11Backend::pointerEvent(WindowHandle window, XEvent& event) {
    int x = 0, y = 0;
    switch (event.type) {
    case MotionNotify:
        x = event.xmotion.x;
        y = event.xmotion.y;
        break;
    case ButtonPress:
    case ButtonRelease:
        x = event.xbutton.x;
        y = event.xbutton.y;
        break;
    default:
        // Crossings made by grabs are no moves of the pointer.
        if (event.xcrossing.mode != NotifyNormal) return;
        x = event.xcrossing.x;
        y = event.xcrossing.y;
        break;
    }
    Rect r;
    windowRect(window, r);
    const Point at{r.left + x, r.top + y};
    const Point now = pointerPosition();
    if (at.x != now.x || at.y != now.y) injectMove(at);
    if (event.type != ButtonPress && event.type != ButtonRelease) return;

    const unsigned button = event.xbutton.button;
    if (button != Button1 && button != Button3) return;
    const MouseButton which = button == Button1 ? MouseButton::left : MouseButton::right;
    const bool down = event.type == ButtonPress;
    const Point client{x, y};
    // The controls of a template dialog take the left button themselves.
    if (which == MouseButton::left && hasControls(window) &&
        (down ? controlAt(window, client) != 0 : pressOnControl_)) {
        pressOnControl_ = down;
        // A press between two makes them no double click.
        if (down) lastPress_ = Press{};
        detail::injectCall([=] {
            if (down)
                pressControl(window, client);
            else
                releaseControl(window, client);
        });
        return;
    }
    if (!down) {
        injectButton(which, false);
        return;
    }
    const Time time = event.xbutton.time;
    const bool twice = lastPress_.window == window && lastPress_.button == button &&
                       time - lastPress_.time <= doubleClickMs &&
                       std::abs(at.x - lastPress_.at.x) <= doubleClickSlop &&
                       std::abs(at.y - lastPress_.at.y) <= doubleClickSlop;
    if (twice) {
        injectDoubleClick(which);
        lastPress_ = Press{}; // a third press starts again
    } else {
        injectButton(which, true);
        lastPress_ = Press{button, time, at, window};
    }
}

void X11Backend::keyEvent(XKeyEvent& event, XIC input) {
    const int code = keyCode(event);
    const std::u16string text = typedText(event, input);
    const bool erase = code == key::backspace;
    if (code == 0 && text.empty()) return;
    detail::injectCall([=] {
        // An edit line with the focus takes what is typed; everything else is a key.
        const WindowHandle active = activeWindow();
        const bool typing = code != key::enter && code != key::escape && code != key::tab;
        if (typing && hasControls(active) && (erase || !text.empty()) &&
            typeInFocusedEdit(active, text, erase))
            return;
        if (code == 0) return;
        detail::InputEvent in{detail::InputEvent::Kind::key};
        in.code = code;
        detail::dispatchInput(in);
    });
}

std::unique_ptr<X11Backend>& backend() {
    static std::unique_ptr<X11Backend> open;
    return open;
}

} // namespace

bool useX11Display(const char* name, std::string& error) {
    closeX11Display();
    const char* wanted = name != nullptr && *name != '\0' ? name : nullptr;
    const std::string shownName =
        wanted != nullptr ? wanted
                          : (XDisplayName(nullptr) != nullptr ? XDisplayName(nullptr) : "");
    // A server that goes while the display is opened or set up (an input method may take a
    // while) ends the run as one lost later does, not by Xlib's own message.
    std::snprintf(lostMessage, sizeof lostMessage,
                  "%s: lost the connection to the X display %s; the run ends without writing "
                  "anything\n",
                  program_invocation_short_name, oneLine(shownName).c_str());
    const XIOErrorHandler previousLost = XSetIOErrorHandler(lostConnection);
    ::Display* display = XOpenDisplay(wanted);
    if (display == nullptr) {
        XSetIOErrorHandler(previousLost);
        error = "cannot open the X display \"" + shownName + "\"";
        return false;
    }
    Drawing drawing;
    if (!chooseDrawing(display, DefaultScreen(display), shownName, drawing, error)) {
        XSetIOErrorHandler(previousLost);
        XCloseDisplay(display);
        return false;
    }
    backend() = std::make_unique<X11Backend>(display, shownName, drawing, previousLost);
    setDisplayBackend(backend().get());
    // Windows already shown appear on the display, the bottom one first.
    const std::vector<WindowHandle> windows = windowsTopFirst();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) backend()->windowChanged(*it);
    return true;
}

void closeX11Display() {
    backend().reset();
}

unsigned long x11WindowOf(WindowHandle window) {
    return backend() ? backend()->xWindowOf(window) : 0;
}

} // namespace platform
