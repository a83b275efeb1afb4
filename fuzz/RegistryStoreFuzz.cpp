// The registry store's files, read by the settings as every plug-in reads them: the user tree
// and the machine tree, their items and language, and a save of what changed.
#include "FuzzSupport.h"
#include "foundation/RegistryKey.h"
#include "foundation/RegistrySettings.h"

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzzsupport::scratchFolder();
    static const bool quiet = (fuzzsupport::quietBoxes(), true);
    (void)quiet;
    for (const char* tree : {"/current_user.registry", "/local_machine.registry"}) {
        std::ofstream(folder + tree, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        cFilterSettings settings;
        settings.getDefaultPreview();
        settings.getPreviewBehaviour();
        settings.getShowMoreBehaviour();
        settings.getWebLanguage();
        settings.language();
        settings.setShowMoreBehaviour(int32_t(size % 3));
    }
    // The whole user tree as text, as a settings object reads its key.
    try {
        cRegistryKey::openPath("HKEY_CURRENT_USER/Software", false)->toXmlText();
    } catch (const cRegistryError&) {
    }
    return 0;
}
