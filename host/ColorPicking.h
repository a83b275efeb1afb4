// The host's colour picker: the window system's, which the dialog script answers headless.
#pragma once

#include <cstdint>

namespace host {

// Opens the picker on the RGB colour; true with the chosen colour in place, false when the
// picker was cancelled (the colour is then left as it was).
bool pickColorOnPlatform(int16_t rgb[3]);

} // namespace host
