// The status panel of the information strip: two lines that describe the host's image (its size,
// resolution, storage size and mode, then its bits per channel), computed once when it is built.
#pragma once

#include "gui/GUIArea.h"

#include <string>

class cDialogFilterPlugin;
class cHost;
namespace GUI {
class cFilterText;
}

class cStatusPanel : public GUI::cGUIArea {
public:
    // Each line is cut to this many characters.
    static constexpr int kLineLength = 255;

    cStatusPanel(int x, int y, int width, int height, cDialogFilterPlugin* plugin, cHost* host);

    // "RGB", "CMYK", "Monochrome" or "External".
    static const char* modeName(int mode);
    // The lines from the localized texts around the figures.
    static std::string firstLine(const std::string& before, const std::string& after, int width,
                                 int height, float resolution, int mode);
    static std::string secondLine(const std::string& before, const std::string& after, int mode);

    cDialogFilterPlugin* plugin;
    cHost* host;
    GUI::cFilterText* lines[2] = {};
};
