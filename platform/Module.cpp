/*
 * Finds where the module holding this code is mapped and which file it came from, by asking the
 * dynamic linker about the address of a constant of its own.
 */
#include "platform/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {
// Any address inside this module identifies it.
const char moduleAnchor = 0;

// RTLD_NOLOAD only looks up what is already loaded; equal handles mean that our file is the
// program itself.
bool isMainProgram(const Dl_info& info) {
    if (info.dli_fname == nullptr || info.dli_fname[0] == '\0') return true;
    // Each handle counts a reference: given back at once, or the host could never unload us.
    void* program = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    const bool same = program == self;
    if (self != nullptr) dlclose(self);
    if (program != nullptr) dlclose(program);
    return same;
}
} // namespace

ModuleHandle thisModule() {
    Dl_info info{};
    if (dladdr(&moduleAnchor, &info) == 0) return nullptr;
    return info.dli_fbase;
}

std::string modulePath(ModuleHandle module) {
    // Only this module's own handle is answered; another one gives an empty path.
    if (module == nullptr || module != thisModule()) return std::string();
    Dl_info info{};
    if (dladdr(&moduleAnchor, &info) == 0) return std::string();
    if (isMainProgram(info)) {
        char buffer[PATH_MAX];
        // readlink writes no terminating zero, so the string is built from the length it returns.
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
