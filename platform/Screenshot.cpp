/*
 * Turns a surface into RGB pixels and writes them as a PNG file. The window and screen variants
 * only obtain their surface, by handle or by composing the screen, and leave the copying and
 * writing to saveSurfacePng.
 */
#include "platform/Screenshot.h"

#include "platform/Png.h"
#include "platform/WindowSetup.h"

namespace platform {

bool saveSurfacePng(const Surface& surface, const std::string& path, std::string& error) {
    PngImage image;
    if (!image.allocate(uint32_t(surface.width()), uint32_t(surface.height()), 3, 8)) {
        error = "cannot store an image of " + std::to_string(surface.width()) + " x " +
                std::to_string(surface.height()) + " pixels";
        return false;
    }
    // `out` runs on from row to row without gaps, three bytes a pixel in the order red, green,
    // blue: a 2 x 2 surface fills 12 bytes.
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const Pixel p = surface.row(y)[x];
            *out++ = uint8_t(redOf(p));
            *out++ = uint8_t(greenOf(p));
            *out++ = uint8_t(blueOf(p));
        }
    return writePng(path, image, error);
}

bool saveWindowPng(WindowHandle window, const std::string& path, std::string& error) {
    const Surface* surface = windowSurface(window);
    if (surface == nullptr) {
        error = "no such window";
        return false;
    }
    return saveSurfacePng(*surface, path, error);
}

bool saveScreenPng(const std::string& path, std::string& error) {
    return saveSurfacePng(composeScreen(), path, error);
}

} // namespace platform
