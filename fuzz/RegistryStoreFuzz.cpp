// The registry store's files: read as every key of the user tree, as text and as the XML a
// settings object makes of it; and, for inputs whose first byte is odd, through a settings
// object as every plug-in reads them (the user and the machine tree, the language), with a
// change saved under the store's lock.
#include "FuzzSupport.h"
#include "foundation/RegistryKey.h"
#include "foundation/RegistrySettings.h"
#include "foundation/XMLObject.h"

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
    try {
        std::unique_ptr<cRegistryKey> key = cRegistryKey::openPath("HKEY_CURRENT_USER", false);
        std::unique_ptr<cRegistryKey> software = key->openSubPath("Software", false);
        cXMLObject tree(software->toXmlText());
        tree.toText();
    } catch (const cRegistryError&) {
    } catch (const cXMLError&) {
    }
    if (size > 0 && (data[0] & 1) != 0) {
        cFilterSettings settings;
        settings.getDefaultPreview();
        settings.getPreviewBehaviour();
        settings.getShowMoreBehaviour();
        settings.getWebLanguage();
        settings.language();
        settings.setShowMoreBehaviour(int32_t(size % 3));
    }
    return 0;
}
