// The module's compiled-in resource table: the stand-in for a module's resource section.
#pragma once

#include "platform/Module.h"

#include <cstddef>

namespace platform {

struct Resource {
    const char* type;
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

struct ResourceSection {
    std::size_t count;
    const Resource* entries;
};

// The table linked into this module, or null when the module carries none.
const ResourceSection* moduleResources();

// Finds a resource of this module by type and name (both matched without case); null when
// the module has no such resource. Any other module handle finds nothing.
const Resource* findResource(ModuleHandle module, const char* type, const char* name);

// Same lookup in a table read from another module (the host reads plug-ins this way).
const Resource* findResource(const ResourceSection* section, const char* type, const char* name);

} // namespace platform

// Exported from every module that carries resources; points at its table.
#define TINTORA_RESOURCE_SECTION_SYMBOL "TintoraResourceSection"
