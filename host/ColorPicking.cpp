#include "host/ColorPicking.h"

#include "platform/ColorPicker.h"

namespace host {

bool pickColorOnPlatform(int16_t rgb[3]) {
    const std::optional<platform::Rgb> chosen = platform::pickColor({rgb[0], rgb[1], rgb[2]});
    if (!chosen) return false;
    rgb[0] = int16_t(chosen->red);
    rgb[1] = int16_t(chosen->green);
    rgb[2] = int16_t(chosen->blue);
    return true;
}

} // namespace host
