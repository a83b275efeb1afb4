/*
 * Maps three numbered settings onto the getters, setters and stored names of one settings object,
 * so that callers can loop over types instead of naming each setting. Only the pointer is held
 * here, so two accessors over different settings objects can copy values from one to the other.
 */
#include "dialog/SettingsAccess.h"

#include "foundation/RegistrySettings.h"

cSettingsAccess::cSettingsAccess(int x, int y, int width, int height, cFilterSettings* settings)
    : GUI::cGUIObject(x, y, width, height), settings_(settings) {
    state &= ~stateVisible;
}

int32_t cSettingsAccess::get(int type) const {
    if (settings_ == nullptr) return 0;
    switch (type) {
    case defaultPreview:
        return settings_->getDefaultPreview();
    case previewBehaviour:
        return settings_->getPreviewBehaviour();
    case showMoreBehaviour:
        return settings_->getShowMoreBehaviour();
    default:
        return 0;
    }
}

void cSettingsAccess::set(int type, int32_t value) {
    if (settings_ == nullptr) return;
    switch (type) {
    case defaultPreview:
        settings_->setDefaultPreview(value);
        break;
    case previewBehaviour:
        settings_->setPreviewBehaviour(value);
        break;
    case showMoreBehaviour:
        settings_->setShowMoreBehaviour(value);
        break;
    default:
        break;
    }
}

void cSettingsAccess::takeStored(int type, int32_t value) {
    // An unknown type leaves the name null and the call below is skipped; type 2, for instance,
    // picks kPreviewBehaviour.
    const char* item = type == defaultPreview      ? cFilterSettings::kDefaultPreview
                       : type == previewBehaviour  ? cFilterSettings::kPreviewBehaviour
                       : type == showMoreBehaviour ? cFilterSettings::kShowMoreBehaviour
                                                   : nullptr;
    if (settings_ != nullptr && item != nullptr) settings_->takeStored(item, value);
}
