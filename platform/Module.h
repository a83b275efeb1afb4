// The loaded module (shared object or executable) that this code is linked into.
#pragma once

#include <string>

namespace platform {

// Opaque: the base address at which the module is mapped.
using ModuleHandle = const void*;

// The module containing this copy of the platform layer.
ModuleHandle thisModule();

// Absolute file path of a module found by thisModule(); empty when unknown.
std::string modulePath(ModuleHandle module);

} // namespace platform
