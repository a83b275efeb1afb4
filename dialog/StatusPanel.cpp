/*
 * Builds two lines of text from the host's image data and shows them as transparent child texts of
 * the panel. The constructor queries the host, has firstLine and secondLine join the figures with
 * the plug-in's localized texts, and creates the two text objects from the results. The host is
 * not asked again afterwards, so a later change of the image does not reach the lines.
 */
#include "dialog/StatusPanel.h"

#include "dialog/DialogFilterPlugin.h"
#include "gui/FilterText.h"
#include "kernel/Host.h"
#include "kernel/ImageModes.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kFontWeight = 400;
constexpr int kLeftAligned = 5;

// Formatted into a buffer of kLineLength + 1 bytes: a longer line is cut.
std::string formatLine(const char* format, ...) {
    char buffer[cStatusPanel::kLineLength + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count is a formatting error, after which the buffer's content cannot be relied
    // on.
    return n < 0 ? std::string() : std::string(buffer);
}

} // namespace

const char* cStatusPanel::modeName(int mode) {
    switch (mode) {
    case ImageMode::kRGB:
        return "RGB";
    case ImageMode::kCMYK:
        return "CMYK";
    case ImageMode::kGray:
    case ImageMode::kLab:
        return "Monochrome";
    default:
        return "External";
    }
}

std::string cStatusPanel::firstLine(const std::string& before, const std::string& after, int width,
                                    int height, float resolution, int mode) {
    // In 64 bits: a large 16-bit image holds more than 4 GB.
    const int64_t bytes = int64_t(bytesPerPixel(mode)) * width * height;
    // 4000 x 3000 pixels at 3 bytes each are 36,000,000 bytes, shown as 34.3 Mb.
    const double megabytes = double(bytes) / double(1 << 20);
    return formatLine("%s %i x %i %s %.1f dpi, %.1f Mb, [%s]", before.c_str(), width, height,
                      after.c_str(), double(resolution), megabytes, modeName(mode));
}

std::string cStatusPanel::secondLine(const std::string& before, const std::string& after,
                                     int mode) {
    // Bytes become bits: 2 bytes per channel read as 16.
    return formatLine("%s %i %s", before.c_str(), bytesPerChannel(mode) * 8, after.c_str());
}

cStatusPanel::cStatusPanel(int x, int y, int width, int height, cDialogFilterPlugin* p, cHost* h)
    : GUI::cGUIArea(x, y, width, height), plugin(p), host(h) {
    // Without a plug-in each text is empty, and the lines show the bare figures.
    auto text = [this](const char* key) {
        return plugin != nullptr ? plugin->text(key) : std::string();
    };
    // These zeros are what the lines show when there is no host.
    int imageWidth = 0, imageHeight = 0, mode = 0;
    float horizontal = 0, vertical = 0;
    if (host != nullptr) {
        host->imageSize(imageWidth, imageHeight);
        host->resolution(horizontal, vertical);
        mode = host->imageMode();
    }
    const std::string texts[2] = {
        firstLine(text("StatePanel/line1_1"), text("StatePanel/line1_2"), imageWidth, imageHeight,
                  horizontal, mode),
        secondLine(text("StatePanel/line2_1"), text("StatePanel/line2_2"), mode)};
    const std::string face = text("Font");
    for (int i = 0; i < 2; ++i) {
        // The second line sits 12 below the first.
        lines[i] = new GUI::cFilterText(0, 12 * i, width, GUI::defaultTextHeight, "", face.c_str(),
                                        GUI::defaultTextHeight, kFontWeight, kLeftAligned);
        // The text goes in as an argument, not as the format, so a percent sign in a localized
        // text is shown literally.
        lines[i]->setText("%s", texts[i].c_str());
        lines[i]->setTransparent();
        addChild(lines[i]);
    }
}
