// The per-window event filter: switches the delivery of filtered events off, and can hook a
// handler that takes them instead.
#pragma once

namespace GUI {

class cGUIAction;
class cGUIObject;

class cGlobalHandlerPool {
public:
    static constexpr int idCount = 27;

    cGlobalHandlerPool();

    bool isEnabled(int id) const;
    void enable(int id);
    void disable(int id);
    bool isHooked(int id) const;
    // Only when a handler is set for the id.
    void hook(int id);
    void unhook(int id);
    void setHandler(int id, cGUIAction* handler); // not retained
    // Calls the handler's handle(x, y, widget, id) when one is set.
    void callHook(int x, int y, cGUIObject* widget, int id);

private:
    static bool valid(int id) { return id >= 0 && id < idCount; }

    bool hooked[idCount];
    bool enabled[idCount];
    cGUIAction* handler[idCount];
};

} // namespace GUI
