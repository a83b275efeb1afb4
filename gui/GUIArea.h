// The container widget: owns its children, routes the mouse to the child under the pointer,
// tracks the pressed, focused and hovered child, runs focus traversal and the painting passes
// over its children. The head of the child list is the top of the stacking order.
#pragma once

#include "gui/Action.h"
#include "gui/GUIObject.h"

#include <list>

namespace GUI {

class cGlobalHandlerPool;

class cGUIListObject {
public:
    cGUIListObject(cGUIObject* object, int tabNumber) : object(object), tabNumber(tabNumber) {}
    virtual ~cGUIListObject() = default;
    virtual cGUIObject* getObject() { return object; }

    cGUIObject* object;
    int tabNumber; // 0: not a tab stop when added
};

using cGUIChildList = std::list<cGUIListObject>;

// Places an area's children; lays them out once and sets laidOut, which the area clears
// whenever its children change.
class cLayouter {
public:
    virtual ~cLayouter() = default;
    virtual void layout(cGUIChildList& children) = 0;

    bool laidOut = false;
};

class cGUIArea;

// Maps the focus events to the area's own operations.
class cGUIAreaSlotAction : public cGUISlotAction {
public:
    explicit cGUIAreaSlotAction(cGUIArea* area);
    int invoke(int x, int y, void* data, int id) override;

    cGUIArea* area; // not retained
};

class cGUIArea : public cGUIObject {
public:
    cGUIArea(int x, int y, int width, int height);
    ~cGUIArea() override;

    int handleEvent(int x, int y, void* data, int id) override;
    cWindow* getWindow() override;
    int hide() override;
    int onRelayout(int x, int y, void* data, int id) override;
    int draw(int x, int y, void* data, int id) override;
    int onKey(int x, int y, void* data, int id) override;
    int onMouseMove(int x, int y, void* data, int id) override;
    int onMouseEnter(int x, int y, void* data, int id) override;
    int onMouseLeave(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;
    int onButtonDown(int x, int y, void* data, int id) override;
    int onDoubleClick(int x, int y, void* data, int id) override;
    int onClose(int x, int y, void* data, int id) override;
    int onReload(int x, int y, void* data, int id) override;
    int onOtherEvent(int x, int y, void* data, int id) override;
    int collectDirty(int x, int y, void* data, int id) override;

    virtual int routeMouse(int x, int y, void* data, int id);
    virtual int onFocusLost(int x, int y, void* data, int id);
    virtual int onFocusGained(int x, int y, void* data, int id);
    virtual int focusNext(int x, int y, void* data, int id);
    virtual void setWindow(cWindow* window);
    virtual void relayoutChildren(bool force);
    virtual void setLayouter(cLayouter* layouter);

    int addChild(cGUIObject* child);
    bool removeChild(cGUIObject* child, bool deleteIt);
    void deleteChildren();
    int bringToFront(cGUIObject* child);
    // Point in the area's parent coordinates.
    cGUIObject* hitTest(int x, int y);
    int maxTabNumber() const;
    cGUIObject* nextTabStop(int& current);

    cGUIObject* pressed = nullptr;
    cGUIObject* focused = nullptr;
    cGUIObject* hovered = nullptr;
    cGUIChildList children;
    cWindow* window = nullptr;
    cLayouter* layouter = nullptr;

private:
    cGlobalHandlerPool* pool();
    // Whether the window's pool lets the id through; without a pool everything passes.
    bool poolEnables(int id);
    void childrenChanged();
    int tabNumberOf(const cGUIObject* child) const;
    // Sends the event to every child, head first.
    int broadcast(int x, int y, void* data, int id);
};

} // namespace GUI
