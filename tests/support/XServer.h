// An X server of the test's own (Xvfb on a display number it picks itself), and a driver that
// works it as a person would through the XTest extension: pointer moves, button presses, keys;
// and that reads back what the server shows. A test without Xvfb is skipped, not failed.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class XServer {
public:
    static constexpr int width = 1024, height = 768;

    // Starts Xvfb with a screen of 24-bit colour, 1024 x 768 unless told, and the further
    // arguments (such as "-cc" and a default visual class); running() tells whether it did.
    explicit XServer(int screenWidth = width, int screenHeight = height, int depth = 24,
                     const std::vector<std::string>& more = {}) {
        const std::string program = findXvfb();
        if (program.empty()) {
            why_ = "Xvfb is not installed (scripts/setup.sh installs it)";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(screenWidth) + "x" +
                                   std::to_string(screenHeight) + "x" + std::to_string(depth);
        std::vector<std::string> args = {program, "-displayfd", fd,    "-screen", "0",
                                         screen,  "-nolisten",  "tcp", "-noreset"};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = 0;
            ::close(fds[0]);
            why_ = "Xvfb did not start";
            return;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        ::close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb did not say which display it serves";
            stop();
            return;
        }
        name_ = ":" + number;
    }
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !name_.empty(); }
    // Why the server is not running.
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }
    // Ends the server at once, as when a display goes away.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    static std::string findXvfb() {
        for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
            const std::string path = std::string(dir) + "Xvfb";
            if (::access(path.c_str(), X_OK) == 0) return path;
        }
        return "";
    }

    pid_t pid_ = 0;
    std::string name_;
    std::string why_;
};

// Skips the test when the server could not be started.
#define SKIP_WITHOUT_X(server)                                                                     \
    if (!(server).running()) GTEST_SKIP() << "no X server for this test: " << (server).why()

// A second client of the server that plays the person.
class XDriver {
public:
    explicit XDriver(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        int event = 0, error = 0, major = 0, minor = 0;
        testable_ = display_ != nullptr &&
                    XTestQueryExtension(display_, &event, &error, &major, &minor) == True;
    }
    ~XDriver() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    bool ready() const { return testable_; }
    ::Display* display() const { return display_; }

    void move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }
    void button(unsigned which, bool down) {
        XTestFakeButtonEvent(display_, which, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void press(unsigned which = Button1) { button(which, true); }
    void release(unsigned which = Button1) { button(which, false); }
    void click(int x, int y, unsigned which = Button1) {
        move(x, y);
        press(which);
        release(which);
    }
    // Presses and releases the key of the symbol, with Shift when `shifted`.
    void key(KeySym symbol, bool shifted = false) {
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        XSync(display_, False);
    }
    // Types the symbols, one key press each: a symbol that no key types unshifted is first given
    // one of the key codes the keyboard leaves free, as a person's own layout would.
    void typeSymbols(const std::vector<KeySym>& symbols) {
        int lowest = 0, highest = 0;
        XDisplayKeycodes(display_, &lowest, &highest);
        std::vector<KeyCode> codes;
        int spare = highest;
        for (KeySym symbol : symbols) {
            KeyCode code = XKeysymToKeycode(display_, symbol);
            if (code == 0 || firstSymbol(code) != symbol) {
                while (spare >= lowest && firstSymbol(KeyCode(spare)) != NoSymbol) --spare;
                if (spare < lowest) return;
                code = KeyCode(spare--);
                KeySym mapped[1] = {symbol};
                XChangeKeyboardMapping(display_, code, 1, mapped, 1);
            }
            codes.push_back(code);
        }
        XSync(display_, False);
        for (KeyCode code : codes) {
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
        }
        XSync(display_, False);
    }
    void type(const std::string& ascii) {
        for (char c : ascii) {
            const bool upper = c >= 'A' && c <= 'Z';
            key(c == '/'   ? XK_slash
                : c == '.' ? XK_period
                           : KeySym(upper ? c - 'A' + 'a' : c),
                upper);
        }
    }
    // Lets real time pass (for timers), the server going on meanwhile.
    void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    struct Attributes {
        bool exists = false;
        bool viewable = false;
        bool overrideRedirect = false;
        int x = 0, y = 0, width = 0, height = 0; // x and y on the screen
    };
    Attributes attributes(unsigned long window) {
        Attributes out;
        // A window that is gone, or goes meanwhile, answers an error; that is the answer here.
        const ErrorsIgnored ignored(display_);
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window, &a)) return out;
        ::Window child = 0;
        if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &out.x,
                                   &out.y, &child))
            return out;
        out.exists = true;
        out.viewable = a.map_state == IsViewable;
        out.overrideRedirect = a.override_redirect == True;
        out.width = a.width;
        out.height = a.height;
        return out;
    }
    // The window's pixels as 0x00RRGGBB, rows top first.
    std::vector<uint32_t> pixels(unsigned long window, int width, int height) {
        std::vector<uint32_t> out;
        XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        return out;
    }
    // The window's pixels as 0x00RRGGBB as the screen shows them: each pixel value looked up in
    // the window's colormap, whatever its visual, and where the visual's depth holds bits beyond
    // its channels (an alpha channel, which a compositing display blends by), laid over black
    // by them. Rows top first.
    std::vector<uint32_t> shownColours(unsigned long window, int width, int height) {
        std::vector<uint32_t> out;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window, &a)) return out;
        XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return out;
        std::vector<unsigned long> values;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) values.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        std::map<unsigned long, uint32_t> colours;
        for (unsigned long v : values) colours[v] = 0;
        std::vector<XColor> cells;
        for (const auto& entry : colours) {
            XColor c{};
            c.pixel = entry.first;
            cells.push_back(c);
        }
        XQueryColors(display_, a.colormap, cells.data(), int(cells.size()));
        for (const XColor& c : cells)
            colours[c.pixel] =
                uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
        const unsigned long all = a.depth >= 32 ? 0xFFFFFFFFul : (1ul << a.depth) - 1;
        const unsigned long alpha =
            all & ~(a.visual->red_mask | a.visual->green_mask | a.visual->blue_mask);
        for (unsigned long v : values) {
            uint32_t c = colours[v];
            if (alpha != 0) {
                const unsigned long opacity = v & alpha;
                uint32_t blended = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    blended |= uint32_t(uint64_t(c >> shift & 0xFF) * opacity / alpha) << shift;
                c = blended;
            }
            out.push_back(c);
        }
        return out;
    }
    // Whether another client holds the pointer grabbed.
    bool pointerGrabbed() {
        const int answer =
            XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (answer == GrabSuccess) XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        return answer == AlreadyGrabbed;
    }
    // A window's name: its WM_NAME, or with `net` its _NET_WM_NAME (UTF-8).
    std::string name(unsigned long window, bool net = false) {
        const Atom property = net ? XInternAtom(display_, "_NET_WM_NAME", False)
                                  : XInternAtom(display_, "WM_NAME", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        std::string out;
        const ErrorsIgnored ignored(display_);
        if (XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &left, &data) == Success &&
            data != nullptr && format == 8)
            out.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr) XFree(data);
        return out;
    }
    // Destroys a window of another client, as `xdotool windowclose` does.
    void destroy(unsigned long window) {
        const ErrorsIgnored ignored(display_);
        XDestroyWindow(display_, window);
    }
    // The work area a window manager would announce: the part of the screen its panels leave.
    void announceWorkArea(long x, long y, long width, long height) {
        const long area[4] = {x, y, width, height};
        XChangeProperty(display_, DefaultRootWindow(display_),
                        XInternAtom(display_, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
        XSync(display_, False);
    }
    // What a window manager sends when the person closes the window.
    void closeByWindowManager(unsigned long window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        const ErrorsIgnored ignored(display_);
        XSendEvent(display_, window, False, NoEventMask, &e);
    }

private:
    // The symbol a key types unshifted, as the server maps it now.
    KeySym firstSymbol(KeyCode code) {
        int perKey = 0;
        KeySym* mapped = XGetKeyboardMapping(display_, code, 1, &perKey);
        const KeySym first = mapped != nullptr && perKey > 0 ? mapped[0] : NoSymbol;
        if (mapped != nullptr) XFree(mapped);
        return first;
    }

    // While it lives, errors about windows that went away are no failures: requests on another
    // program's windows may meet them gone.
    class ErrorsIgnored {
    public:
        explicit ErrorsIgnored(::Display* display)
            : display_(display),
              before_(XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; })) {}
        ~ErrorsIgnored() {
            XSync(display_, False);
            XSetErrorHandler(before_);
        }
        ErrorsIgnored(const ErrorsIgnored&) = delete;
        ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

    private:
        ::Display* display_;
        XErrorHandler before_;
    };

    ::Display* display_;
    bool testable_ = false;
};

} // namespace testsupport
