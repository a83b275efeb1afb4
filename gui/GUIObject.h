// The node of the widget tree: geometry, state bits, one handler action per event id, event
// delivery with the window's filter, and the dirty pass of the two-pass painting.
#pragma once

#include "foundation/Rect.h"

namespace GUI {

class cGUISlotAction;
class cWindow;

// Event ids (handleEvent's last argument); ids of 27 and above are answered 0.
enum EventId : int {
    evDraw = 0,
    evKey = 1,
    evChar = 2,
    evMouseMove = 5,
    evLeftUp = 6,
    evRightUp = 7,
    evLeftDown = 8,
    evRightDown = 9,
    evClose = 10,
    evCollectDirty = 15,
    evReload = 16,
    evFocusNext = 17,
    evFocusGained = 18,
    evFocusLost = 19,
    evFallback = 20,
    evMouseEnter = 21,
    evMouseLeave = 22,
    evDoubleClick = 23,
    evRelayout = 24,
};
constexpr int eventCount = 27;

// Result bits, or-ed by handlers that combine answers.
constexpr int resultHandled = 0x01;
constexpr int resultStop = 0x10;      // a focus event was consumed: traversal stops here
constexpr int resultCovered = 0x20;   // the whole update rectangle is painted opaquely
constexpr int resultFocusLost = 0x40; // an area gave up its focused child

// The area of a rectangle as painting counts it: a side whose ends are equal counts 1, and a
// rectangle whose sides both count 1 has area 0.
int paintArea(const cRect& r);

class cGUIObject {
public:
    enum State : int {
        stateVisible = 0x01,
        stateOwnedByParent = 0x02,
        stateRaisable = 0x04,
        stateTabStop = 0x08,
        stateInvalidateWhenHidden = 0x10,
        stateTransparent = 0x20,
    };

    cGUIObject(int x, int y, int width, int height);
    virtual ~cGUIObject();
    cGUIObject(const cGUIObject&) = delete;
    cGUIObject& operator=(const cGUIObject&) = delete;

    // x, y in the coordinates of the receiver's parent (unless the event says otherwise).
    virtual int handleEvent(int x, int y, void* data, int id);
    virtual int postToRoot(int x, int y, void* data, int id);
    virtual int getAbsoluteX();
    virtual int getAbsoluteY();
    virtual void getBounds(cRect& out);
    virtual void updateSize();
    virtual int setSize(int width, int height);
    virtual cWindow* getWindow();
    virtual void disablePainting();
    virtual void show();
    virtual int hide();
    virtual void setRaisable();
    virtual void invalidate(bool force);
    virtual void reload();
    virtual int onRelayout(int x, int y, void* data, int id);
    virtual void relayout();
    virtual int draw(int x, int y, void* data, int id);
    virtual int onKey(int x, int y, void* data, int id);
    virtual int onMouseMove(int x, int y, void* data, int id);
    virtual int onMouseEnter(int x, int y, void* data, int id);
    virtual int onMouseLeave(int x, int y, void* data, int id);
    virtual int onButtonUp(int x, int y, void* data, int id);
    virtual int onButtonDown(int x, int y, void* data, int id);
    virtual int onDoubleClick(int x, int y, void* data, int id);
    virtual int onClose(int x, int y, void* data, int id);
    virtual int onReload(int x, int y, void* data, int id);
    virtual int onOtherEvent(int x, int y, void* data, int id);
    virtual int collectDirty(int x, int y, void* data, int id);
    virtual void setParent(cGUIObject* parent);
    virtual cGUIObject* getParent();

    // Ids above 26 are refused (0); null clears the entry.
    int setAction(int id, cGUISlotAction* action);
    void setPosition(int x, int y);
    void moveBy(int dx, int dy);
    // Point in parent coordinates, both edges inclusive.
    bool contains(int x, int y) const;
    // r in widget coordinates; answers 1 when a repaint was asked for.
    int invalidateRect(const cRect& r);
    void enablePainting() { painted = true; }
    bool isVisible(bool withParent) const;
    void setTabStop() { state |= stateTabStop; }
    void clearTabStop() { state &= ~stateTabStop; }
    bool isTabStop() const { return state & stateTabStop; }
    void setTransparent() { state |= stateTransparent; }
    void clearTransparent() { state &= ~stateTransparent; }
    bool isTransparent() const { return state & stateTransparent; }
    void clearRaisable() { state &= ~stateRaisable; }
    bool isRaisable() const { return state & stateRaisable; }
    bool invalidatesWhenHidden() const { return state & stateInvalidateWhenHidden; }
    bool isUnowned() const { return !(state & stateOwnedByParent); }

    int x, y;
    int width, height;
    int needsRedraw = 0;
    cRect dirtyRect;
    bool outline = false;
    cGUIObject* parent = nullptr;
    int state = stateVisible | stateOwnedByParent;
    cGUISlotAction* actions[eventCount] = {};
    bool painted = true;

protected:
    // Whether the window's handler pool (data) holds the filtered event back from this widget;
    // a hook it has for the event then takes it instead.
    bool heldBack(int x, int y, void* data, int id);
    // The conditions under which invalidate repaints: the parent and grandparent are visible,
    // and the widget is painted and visible (or repaints when hidden, or is forced).
    bool repaintAllowed(bool force) const;
};

} // namespace GUI
