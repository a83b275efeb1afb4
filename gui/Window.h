// Windows of the toolkit: a widget tree joined to a dialog window of the window system. The
// window turns messages into events for its root area, runs the dirty and draw passes on every
// paint, and offers the drawing operations widgets use. Also the module-wide window map, the
// current window and the work area used to place pop-ups.
#pragma once

#include "foundation/Rect.h"
#include "platform/DrawContext.h"
#include "platform/SurfaceView.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>

namespace GUI {

class cFont;
class cGUIArea;
class cGlobalHandlerPool;

class cAbstractWindow {
public:
    virtual ~cAbstractWindow() = default;
};

class cWindow : public cAbstractWindow {
public:
    // A null parent means the current window at construction time.
    cWindow(cGUIArea* root, cWindow* parent);

    // Modeless: creates and shows the window.
    virtual void open();
    virtual void close();
    virtual void paint();
    // Repaints the rectangle (window coordinates) at once.
    virtual void invalidateRect(const cRect& r);
    virtual cGUIArea* getRoot();
    virtual void setRoot(cGUIArea* root);
    // Dialogs create their widgets here when the window starts.
    virtual void build();
    virtual void setBounds(int x, int y, int width, int height, bool repaint);
    virtual void resize(int width, int height, bool repaint);
    virtual void fillRect(int left, int top, int right, int bottom, int r, int g, int b);
    virtual void fillRect(const cRect& rect, int r, int g, int b);
    virtual void fillPolygon(const platform::Point* points, int count, int r, int g, int b);
    virtual void drawLine(int x0, int y0, int x1, int y1, int r, int g, int b);
    // 1 opaque, 2 transparent; other values are ignored.
    virtual void setBackgroundMode(int mode);
    virtual void setTextColor(int r, int g, int b);
    virtual void setBackgroundColor(int r, int g, int b);
    virtual void drawText(int x, int y, const char* utf8Text, cFont* font, int alignFlags);
    // Without a window both are -1.
    virtual void measureText(const char* utf8Text, cFont* font, int& width, int& height);
    // 32-bit pixels, rows of 4 * width bytes, the first row in memory at the bottom.
    virtual void blit(int x, int y, int width, int height, const void* pixels);
    virtual int getScreenX();
    virtual int getScreenY();
    virtual int getWidth();
    virtual int getHeight();
    virtual cGlobalHandlerPool* getHandlerPool();
    virtual platform::DrawContext* getDC();
    // The window's surface as plain data for the host's pixel display (valid until the next
    // call, and while the window lives); null without a window.
    platform::SurfaceView* surfaceView();
    virtual int getReserved();
    // The address of the handle, so that callers read the current one.
    virtual platform::WindowHandle* getHandle();
    virtual ~cWindow();
    virtual intptr_t handleMessage(platform::WindowHandle hwnd, platform::Message message,
                                   uintptr_t wParam, intptr_t lParam);
    // Moves the window to (x, y), sized as the root, repainting.
    virtual void moveTo(int x, int y);
    virtual void setHandle(platform::WindowHandle hwnd);
    virtual void empty();

    cWindow(const cWindow&) = delete;
    cWindow& operator=(const cWindow&) = delete;

    std::unique_ptr<cGlobalHandlerPool> handlerPool;
    cGUIArea* root; // not owned
    platform::WindowHandle hwnd = nullptr;
    std::unique_ptr<platform::DrawContext> hdc;
    platform::SurfaceView view;
    int reserved = 0;
    cWindow* parent;
    int screenOffsetX = 0;
    int screenOffsetY = 0;
    bool isOpen = false;

protected:
    platform::WindowHandle ownerHandle() const;
    // The two passes over one update rectangle.
    void paintRect(const cRect& rect);
    void paintMessage();
};

class cDialogWindow : public cWindow {
public:
    using cWindow::cWindow;
};

class cDialogModalWindow : public cDialogWindow {
public:
    cDialogModalWindow(cGUIArea* root, cWindow* parent);
    // Runs the dialog modally and returns when it ends.
    void open() override;
    // Ends the dialog with result 1 and sends close to the root.
    void close() override;
};

// Module-wide window registry and current window (the window wrapping the host's window
// during a host call).
void setCurrentWindow(cWindow* window);
void clearCurrentWindow();
cWindow* getCurrentWindow();
platform::WindowHandle getCurrentWindowHandle();
// The window registered for a handle, or null.
cWindow* findWindow(platform::WindowHandle hwnd);

// The dialog procedure of every window of the system.
intptr_t dialogProc(platform::WindowHandle hwnd, platform::Message message, uintptr_t wParam,
                    intptr_t lParam);

// The screen rectangle used to place pop-ups next to the window.
void getWorkArea(cRect& out, cWindow& window);

} // namespace GUI
