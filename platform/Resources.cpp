/*
 * Looks up compiled-in resources by type and name in a table of entries. The lookup by module
 * handle searches only when the handle is this module's own, passes the linked-in table to the
 * plain table search, and records an error text when nothing comes back.
 */
#include "platform/Resources.h"

#include "platform/MessageBox.h"

#include <string>

#include <strings.h>

// Defined by the generated resource table of the module, when it has one.
extern "C" __attribute__((weak, visibility("hidden")))
const platform::ResourceSection tintora_module_resources;

namespace platform {

const ResourceSection* moduleResources() {
    // The symbol is weak, so a module without a table still links and the address is null here,
    // which the table search answers with nothing found.
    const ResourceSection* section = &tintora_module_resources;
    return section;
}

const Resource* findResource(const ResourceSection* section, const char* type, const char* name) {
    if (section == nullptr || type == nullptr || name == nullptr) return nullptr;
    for (std::size_t i = 0; i < section->count; ++i) {
        const Resource& r = section->entries[i];
        if (strcasecmp(r.type, type) == 0 && strcasecmp(r.name, name) == 0) return &r;
    }
    return nullptr;
}

const Resource* findResource(ModuleHandle module, const char* type, const char* name) {
    const Resource* found = nullptr;
    if (module != nullptr && module == thisModule()) {
        found = findResource(moduleResources(), type, name);
    }
    if (found == nullptr) {
        setLastError(std::string("The resource ") + (type ? type : "") + " \"" +
                     (name ? name : "") + "\" cannot be found in the module.");
    }
    return found;
}

} // namespace platform
