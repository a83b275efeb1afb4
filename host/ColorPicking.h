// The host's colour picker: the window system's, which the dialog script answers headless and
// a person answers in a colour form on a display.
#pragma once

#include <cstdint>

namespace platform {
struct WindowControl;
}

namespace host {

// The title the picker is shown with.
extern const char* const kColorPickerTitle;

// Opens the picker on the RGB colour; true with the chosen colour in place, false when the
// picker was cancelled (the colour is then left as it was).
bool pickColorOnPlatform(int16_t rgb[3]);
// The same in the window system of the plug-in module that shows the dialog, where its script
// or its display answers; the host's own without a control that offers the picker.
bool pickColorInModule(const platform::WindowControl* control, int16_t rgb[3]);

} // namespace host
