// The three arrangements of the previews (single, side by side, stacked): each a white area
// holding its views, of which one is shown at a time, chosen through a small pop-up. A press on
// one view of an arrangement and a release over another centres the other on the pressed point.
#pragma once

#include "gui/Action.h"
#include "gui/FilterArea.h"
#include "gui/PopUp.h"

#include <memory>
#include <vector>

class cPreviewView;
namespace GUI {
class cCursor;
}

class cDragArea : public GUI::cFilterArea {
public:
    cDragArea(int x, int y, int width, int height);
    ~cDragArea() override;

    // A plain child.
    void addBackground(GUI::cGUIObject* widget);
    // A child that takes part in dragging.
    void addDraggable(cPreviewView* view);

    // The views follow the area.
    void show() override;
    int hide() override;
    int onButtonDown(int x, int y, void* data, int id) override;
    int onButtonUp(int x, int y, void* data, int id) override;
    // While a drag is on, the views under the pointer are entered and left as it moves.
    int onMouseMove(int x, int y, void* data, int id) override;

    // The pointer entered or left a view.
    void enterView(cPreviewView* view);
    void leaveView(cPreviewView* view);

    std::vector<cPreviewView*> draggables; // children
    cPreviewView* dragSource = nullptr;
    int pressedX = 0, pressedY = 0; // the image point pressed in a view
    GUI::cCursor* savedCursor = nullptr;

private:
    cPreviewView* over_ = nullptr; // the view under the pointer during a drag
    // The view under a point of the area's parent, or null.
    cPreviewView* viewAt(int x, int y);
    void restoreCursor();

    std::unique_ptr<GUI::cCursor> hand_;
    std::unique_ptr<GUI::cCursor> put_;
};

// Selects one arrangement; enabled means selected.
class cPreviewModeAction : public GUI::cGUIAction {
public:
    cPreviewModeAction(cDragArea* area, bool selected) : GUI::cGUIAction(selected), area(area) {}
    int execute() override;
    void addPeer(cPreviewModeAction* peer) { peers.push_back(peer); }

    cDragArea* area;
    std::vector<cPreviewModeAction*> peers; // their areas own them through their pop-ups
};

// The arrangement chooser: its button always shows the same picture; hovering an entry shows
// that arrangement.
class cPreviewModePopUp : public GUI::cGUIPopUp {
public:
    cPreviewModePopUp(int x, int y);
    GUI::cFilterPopUpAction* makeOpenAction(GUI::cGUIActionButton* selector) override;
};
