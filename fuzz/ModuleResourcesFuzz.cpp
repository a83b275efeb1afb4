// Plug-in files read without loading them: structure, symbols, relocations, the resource
// table, and the PIPL it holds.
#include "host/ModuleFile.h"
#include "host/PluginModule.h"

#include <strings.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::ModuleFile file;
    std::string error;
    if (!file.parse(std::vector<uint8_t>(data, data + size), error)) return 0;
    std::vector<host::ModuleFile::Resource> resources;
    if (!file.resources(resources, error)) return 0;
    for (const host::ModuleFile::Resource& r : resources) {
        if (strcasecmp(r.type.c_str(), "PIPL") != 0) continue;
        host::PluginInfo info;
        host::parsePipl(r.data.data(), r.data.size(), info, error);
    }
    return 0;
}
