// Reference-counted actions: the way widgets report to the rest of the system.
#pragma once

namespace GUI {

class cGUIObject;

// Starts with a count of 0; whoever stores a pointer retains it and releases it when the pointer
// is dropped, so an action nobody retained is deleted by its first release.
class cAction {
public:
    cAction();
    explicit cAction(bool enabled);
    virtual ~cAction();
    virtual void enable();
    virtual void disable();

    bool& isEnabled() { return enabled; }
    void retain() { ++refCount; }
    // Deletes the action when the count after the decrement is 0 or less.
    void release();

    bool enabled;
    int refCount = 0;
};

class cGUIAction : public cAction {
public:
    explicit cGUIAction(bool enabled = true);
    virtual int execute();
    // Calls execute.
    virtual int handle(int x, int y, void* data, int id);
    // Asked by buttons on reload: whether their look changed.
    virtual bool hasChanged();
};

// The handler a widget installs for an event id: calls the widget's own operation for it.
class cGUISlotAction : public cAction {
public:
    explicit cGUISlotAction(cGUIObject* widget);
    virtual int invoke(int x, int y, void* data, int id);

    cGUIObject* widget; // not retained
};

// A holder replacing a counted object takes the new one before letting the old one go, which
// may be the same one. Null on either side is skipped.
template <typename T> struct cHeldType { using type = T; };
template <typename T> void replaceHeld(T*& held, typename cHeldType<T>::type* next) {
    if (next != nullptr) next->retain();
    if (held != nullptr) held->release();
    held = next;
}

} // namespace GUI
