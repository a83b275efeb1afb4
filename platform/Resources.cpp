#include "platform/Resources.h"

#include <strings.h>

// Defined by the generated resource table of the module, when it has one.
extern "C" __attribute__((weak, visibility("hidden"))) const platform::ResourceSection
    tintora_module_resources;

namespace platform {

const ResourceSection* moduleResources() {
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
    if (module == nullptr || module != thisModule()) return nullptr;
    return findResource(moduleResources(), type, name);
}

} // namespace platform
