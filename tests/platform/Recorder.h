// A window procedure for the window-system tests: it logs every message, then lets the test
// react; and lookups in the log.
#pragma once

#include "platform/Window.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace windowtest {

struct Logged {
    platform::WindowHandle window;
    platform::Message message;
    uintptr_t wParam;
    intptr_t lParam;
};

inline std::vector<Logged> logged;
inline std::function<intptr_t(platform::WindowHandle, platform::Message, uintptr_t, intptr_t)>
    reaction;

inline intptr_t recorder(platform::WindowHandle w, platform::Message m, uintptr_t wParam,
                         intptr_t lParam) {
    logged.push_back({w, m, wParam, lParam});
    return reaction ? reaction(w, m, wParam, lParam) : 0;
}

// The window's messages of the wanted kinds, in order.
inline std::vector<platform::Message> messagesOf(platform::WindowHandle w,
                                                 std::initializer_list<platform::Message> wanted) {
    std::vector<platform::Message> out;
    for (const Logged& l : logged)
        if (l.window == w)
            for (platform::Message m : wanted)
                if (l.message == m) out.push_back(m);
    return out;
}

inline const Logged* last(platform::WindowHandle w, platform::Message m) {
    for (auto it = logged.rbegin(); it != logged.rend(); ++it)
        if (it->window == w && it->message == m) return &*it;
    return nullptr;
}

} // namespace windowtest
