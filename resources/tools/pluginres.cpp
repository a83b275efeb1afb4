// Build tool: writes one plug-in's PIPL and AETE resources from the filter identity table.
// usage: pluginres FILTER OUT.pipl OUT.aete
#include "resources/tools/PluginResources.h"

#include <fstream>
#include <iostream>

namespace {

bool writeFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::cerr << "pluginres: cannot write " << path << "\n";
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pluginres FILTER OUT.pipl OUT.aete\n";
        return 2;
    }
    const cFilterIdentity* filter = findFilterByName(argv[1]);
    if (filter == nullptr) {
        std::cerr << "pluginres: unknown filter '" << argv[1] << "'\n";
        return 2;
    }
    bool ok = writeFile(argv[2], piplResource(*filter));
    ok = writeFile(argv[3], aeteResource(*filter)) && ok;
    return ok ? 0 : 1;
}
