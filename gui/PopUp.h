// Pop-ups: a selector button showing the picture of the current choice, which opens a window
// listing the choices as picture buttons. Hovering a choice previews it, releasing on one
// selects it; the chosen value goes to a cIntReloader.
#pragma once

#include "gui/GUIArea.h"

#include <map>

namespace GUI {

class cAbstractBitmap;
class cFilterPopUpAction;
class cFilterText;
class cGUIAction;
class cGUIActionButton;
class cGUIPopUpArea;
class cIntAction;
class cIntReloader;
class cLedge;
class cPopUpPositioner;
class cSavedSlotAction;

class cGUIPopUp : public cGUIArea {
public:
    // The reloader is retained: it lives as long as the pop-up.
    cGUIPopUp(int x, int y, int width, int height, int initialValue, cIntReloader* reloader);
    ~cGUIPopUp() override;

    // Follows the reloader's value.
    int onReload(int x, int y, void* data, int id) override;
    // Shows the selection again before the area's dirty pass.
    int collectDirty(int x, int y, void* data, int id) override;

    // A press (while opening) or release over the item area records the hovered item and
    // the event, then the item area handles it.
    virtual int onItemButtonUp(int x, int y, void* data, int id, cGUIPopUpArea* itemArea);
    virtual int onItemButtonDown(int x, int y, void* data, int id, cGUIPopUpArea* itemArea);
    virtual cGUIActionButton* addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value,
                                      cIntAction* target);
    virtual cGUIActionButton* addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value);
    virtual cGUIActionButton* addItem(cAbstractBitmap* up, cAbstractBitmap* down,
                                      cGUIAction* action);
    // Forgets and deletes the item, and whatever was recorded on it.
    virtual void removeItem(cGUIObject* item);
    virtual void removeValue(int value);
    // Shows the value and notifies the reloader when it changed or a notice is forced.
    virtual void select(int value);
    virtual void showSelected();
    virtual int getValue() { return selectedValue; }
    virtual cFilterPopUpAction* makeOpenAction(cGUIActionButton* selector) = 0;

    cPopUpPositioner* positioner; // owned
    cGUIActionButton* selector;   // a child
    bool showBitmaps = true;
    cFilterPopUpAction* openAction = nullptr; // held by the selector
    cSavedSlotAction* savedEvent = nullptr;   // retained
    cGUIObject* selectedItem = nullptr;
    int selectedValue = 0;
    bool hasSelection = false;
    std::map<cGUIObject*, int> itemToValue;
    std::map<int, cGUIObject*> valueToItem;
    int lastNotified;
    cIntReloader* reloader; // retained
    bool forceNotify = true;
    bool opening = false;

protected:
    // Gives the selector its open action, which fires on press.
    void attachOpenAction();
    cGUIPopUpArea* itemArea();

private:
    void record(int x, int y, void* data, int id, cGUIPopUpArea* area);
    cGUIActionButton* remember(cGUIActionButton* item, int value);
    cGUIObject* shownItem() const;
};

// The pop-up of the filter panels: a caption over a ledge, the selector at the ledge's right
// end.
class cFilterPopUp : public cGUIPopUp {
public:
    // The caption is shown as text, never read as a format.
    cFilterPopUp(int x, int y, int width, int height, const char* caption, int initialValue,
                 cIntReloader* reloader, bool ledgeAtBottom);

    // Places caption and selector before the selection and the area's dirty pass.
    int collectDirty(int x, int y, void* data, int id) override;
    void showSelected() override;
    cFilterPopUpAction* makeOpenAction(cGUIActionButton* selector) override;

    cFilterText* caption;
    cLedge* ledge;
    bool inDirtyPass = false;

private:
    void placeSelector();
};

// The face of the captions of pop-ups made afterwards ("Arial" until set).
void setPopUpFontFace(const char* face);

} // namespace GUI
