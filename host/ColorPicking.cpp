/*
 * Lets a person or a script choose a colour, starting from the one given. pickColorInModule falls
 * back to pickColorOnPlatform when the module's control lacks a picker.
 */
#include "host/ColorPicking.h"

#include "platform/ColorPicker.h"
#include "platform/WindowControl.h"

#include <algorithm>

namespace host {

const char* const kColorPickerTitle = "Colour";

bool pickColorOnPlatform(int16_t rgb[3]) {
    const std::optional<platform::Rgb> chosen =
        platform::pickColor({rgb[0], rgb[1], rgb[2]}, kColorPickerTitle);
    if (!chosen) return false;
    rgb[0] = int16_t(chosen->red);
    rgb[1] = int16_t(chosen->green);
    rgb[2] = int16_t(chosen->blue);
    return true;
}

bool pickColorInModule(const platform::WindowControl* control, int16_t rgb[3]) {
    // The version is tested first, so pickColor is read only from a control new enough to offer
    // it.
    if (control == nullptr || control->version < platform::windowControlWithColorPicker ||
        control->pickColor == nullptr)
        return pickColorOnPlatform(rgb);
    int32_t chosen[3] = {rgb[0], rgb[1], rgb[2]};
    if (control->pickColor(kColorPickerTitle, chosen) == 0) return false;
    // A module's answer of 300 is stored as 255.
    for (int i = 0; i < 3; ++i) rgb[i] = int16_t(std::clamp(chosen[i], 0, 255));
    return true;
}

} // namespace host
