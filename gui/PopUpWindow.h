// The borderless modal window that lists a pop-up's choices, and the positioner that places
// such windows next to their anchor and keeps the stack of open ones.
#pragma once

#include "gui/Window.h"

#include <vector>

namespace GUI {

class cGUIObject;
class cPopUpWindow;

class cPopUpPositioner {
public:
    // The base level: opening downwards (side 1) and to the right (direction 0), no window.
    cPopUpPositioner();
    virtual ~cPopUpPositioner() = default;

    // Places a window of that size next to the anchor inside the anchor's work area, flipping
    // sideways at the edges, and pushes a level for it. Placement by `mode`: 0 at the anchor's
    // corner, 1 beside the anchor's edge.
    void place(int& x, int& y, int width, int height, cPopUpWindow* window);
    // Closes the windows from the top down, popping their levels.
    void closeAll();
    // Drops the top level when it holds a window.
    void pop();
    cPopUpWindow* topWindow() const;

    struct Level {
        cPopUpWindow* window;
        int side;      // 1: downwards from the anchor
        int direction; // 0: to the right of the anchor, 1: to the left
    };
    std::vector<Level> levels;
    cGUIObject* anchor = nullptr;
    int mode = 0; // placement: 0 at the anchor's corner, 1 beside its edge
};

class cPopUpWindow : public cDialogModalWindow {
public:
    static constexpr uintptr_t closeTimerId = 1;
    static constexpr unsigned closeTimerPeriod = 1477; // ms

    cPopUpWindow(cGUIArea* root, cPopUpPositioner* positioner, cWindow* parent);

    intptr_t handleMessage(platform::WindowHandle hwnd, platform::Message message, uintptr_t wParam,
                           intptr_t lParam) override;

    platform::WindowHandle savedCapture = nullptr; // the capture owner before the first paint
    cPopUpPositioner* positioner;

private:
    bool hasCapture = false;
};

} // namespace GUI
