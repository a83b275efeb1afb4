#include "platform/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {
// Any address inside this module identifies it.
const char moduleAnchor = 0;

bool isMainProgram(const Dl_info& info) {
    return info.dli_fname == nullptr || info.dli_fname[0] == '\0' ||
           dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD) == dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}
} // namespace

ModuleHandle thisModule() {
    Dl_info info{};
    if (dladdr(&moduleAnchor, &info) == 0) return nullptr;
    return info.dli_fbase;
}

std::string modulePath(ModuleHandle module) {
    if (module == nullptr || module != thisModule()) return std::string();
    Dl_info info{};
    if (dladdr(&moduleAnchor, &info) == 0) return std::string();
    if (isMainProgram(info)) {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0) return std::string();
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr) return std::string(info.dli_fname);
    std::string path(resolved);
    std::free(resolved);
    return path;
}

} // namespace platform
