#include "platform/ColorPicker.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {
ColorPickerHandler& handler() {
    static ColorPickerHandler current;
    return current;
}

int component(int v) {
    return std::clamp(v, 0, 255);
}
} // namespace

std::optional<Rgb> pickColor(const Rgb& initial, const std::string& title, WindowHandle owner) {
    if (!handler()) return std::nullopt;
    std::optional<Rgb> chosen = handler()(ColorPickRequest{initial, title, owner});
    // A picker offers no colour outside the 8-bit range, whatever its handler says.
    if (chosen)
        *chosen = Rgb{component(chosen->red), component(chosen->green), component(chosen->blue)};
    return chosen;
}

ColorPickerHandler setColorPickerHandler(ColorPickerHandler h) {
    return std::exchange(handler(), std::move(h));
}

} // namespace platform
