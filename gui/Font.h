// A font of the dialogs: face name, cell height and weight.
#pragma once

#include "platform/Font.h"

#include <string>

namespace GUI {

class cFont {
public:
    // weight 2 is bold, anything else normal.
    cFont(const char* face, int height, int weight);
    virtual ~cFont();

    const platform::FontRef& getHandle() const { return handle; }

    std::string face;
    platform::FontRef handle;
    int height;
    int weight;
};

} // namespace GUI
