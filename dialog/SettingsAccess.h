// Typed access to the shared user settings, held by the plug-in and by the settings dialog.
#pragma once

#include "gui/GUIObject.h"

#include <cstdint>

class cFilterSettings;

class cSettingsAccess : public GUI::cGUIObject {
public:
    enum Type : int { defaultPreview = 1, previewBehaviour = 2, showMoreBehaviour = 3 };

    // Invisible; the settings are not owned.
    cSettingsAccess(int x, int y, int width, int height, cFilterSettings* settings);

    // 0 for any other type.
    int32_t get(int type) const;
    // Other types do nothing.
    void set(int type, int32_t value);
    // The value as the store holds it now: get answers it, and it is no change to write.
    void takeStored(int type, int32_t value);

    cFilterSettings* settings() const { return settings_; }

private:
    cFilterSettings* settings_;
};
