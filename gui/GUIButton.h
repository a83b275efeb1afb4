// Buttons: the two-bitmap button, the button that fires an action, the invisible draggable
// button that reports drags, and the bar that drags its window.
#pragma once

#include "gui/GUIObject.h"

namespace GUI {

class cAbstractBitmap;
class cGUIAction;

class cGUIButton : public cGUIObject {
public:
    // Sized as the larger of the two bitmaps (null counts 0 x 0); both are retained.
    cGUIButton(int x, int y, cAbstractBitmap* up, cAbstractBitmap* down);
    // No bitmaps and no painting: an invisible click area.
    cGUIButton(int x, int y, int width, int height);
    ~cGUIButton() override;

    int draw(int x, int y, void* data, int id) override;
    int onButtonDown(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;
    int onMouseEnter(int x, int y, void* data, int id) override;
    int onMouseLeave(int x, int y, void* data, int id) override;
    void updateSize() override;

    cAbstractBitmap* getUpBitmap() const { return upBitmap; }
    cAbstractBitmap* getDownBitmap() const { return downBitmap; }
    void setUpBitmap(cAbstractBitmap* bitmap);
    void setDownBitmap(cAbstractBitmap* bitmap);
    // The down bitmap then shows while the pointer is over the button.
    void setHoverMode() { hoverMode = true; }

    cAbstractBitmap* upBitmap = nullptr;
    cAbstractBitmap* downBitmap = nullptr;
    bool pressed = false;
    bool mouseOver = false;
    bool hoverMode = false;

protected:
    void drawBitmap(cAbstractBitmap* bitmap, int x, int y, void* canvas);
};

class cGUIActionButton : public cGUIButton {
public:
    cGUIActionButton(int x, int y, cAbstractBitmap* up, cAbstractBitmap* down, cGUIAction* action);
    cGUIActionButton(int x, int y, int width, int height, cGUIAction* action);
    ~cGUIActionButton() override;

    int draw(int x, int y, void* data, int id) override;
    int onButtonDown(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;
    int onMouseEnter(int x, int y, void* data, int id) override;
    int onReload(int x, int y, void* data, int id) override;

    virtual cGUIAction* getAction();
    virtual void setAction(cGUIAction* action);

    void setFireOnPress() { fireOnPress = true; }
    // A toggle swaps its bitmaps on every press and fires on the press.
    void setToggle() { toggle = fireOnPress = true; }
    void setFireOnEnter() { fireOnEnter = true; }
    void swapBitmaps();

    cGUIAction* action = nullptr;
    bool fireOnPress = false;
    bool toggle = false;
    bool fireOnEnter = false;
};

// Invisible; reports a drag to its action as the distance the grab point has moved from the
// button's current position.
class cGUIMoveButton : public cGUIButton {
public:
    cGUIMoveButton(int x, int y, int width, int height, cGUIAction* action);
    ~cGUIMoveButton() override;

    int onButtonDown(int x, int y, void* data, int id) override;
    int onMouseMove(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;
    void setAction(cGUIAction* action);

    int grabX = 0;
    int grabY = 0;
    cGUIAction* action = nullptr;
};

// Invisible; dragging it moves its window.
class cGUIWindowBar : public cGUIButton {
public:
    cGUIWindowBar(int x, int y, int width, int height, cWindow* window);

    int onButtonDown(int x, int y, void* data, int id) override;
    int onMouseMove(int x, int y, void* data, int id) override;

    int grabX = 0;
    int grabY = 0;
    cWindow* window;
    int windowX = 0;
    int windowY = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

} // namespace GUI
