// The colour picker of the window system. Headless, a handler answers it (the script driver in
// tests); on a display, a colour form. Without a handler every pick is cancelled, which leaves
// the caller's colour as it was.
#pragma once

#include "platform/Window.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb& o) const {
        return red == o.red && green == o.green && blue == o.blue;
    }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

struct ColorPickRequest {
    Rgb initial;
    std::string title;            // what the picker shows as its title; may be empty
    WindowHandle owner = nullptr; // the window it is shown over; may be null
};

// The chosen colour, each component 0..255, or nothing when the picker was cancelled.
std::optional<Rgb> pickColor(const Rgb& initial, const std::string& title = {},
                             WindowHandle owner = nullptr);

using ColorPickerHandler = std::function<std::optional<Rgb>(const ColorPickRequest& request)>;
// Installs the handler for every later pick (an empty one cancels them all); answers the one it
// replaces.
ColorPickerHandler setColorPickerHandler(ColorPickerHandler handler);

} // namespace platform
