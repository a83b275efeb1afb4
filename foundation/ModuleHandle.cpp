/*
 * Keeps one module handle for the process, null until set and after clearing.
 */
#include "foundation/ModuleHandle.h"

namespace {
platform::ModuleHandle moduleHandle = nullptr;
}

void setModuleHandle(platform::ModuleHandle handle) { moduleHandle = handle; }
platform::ModuleHandle getModuleHandle() { return moduleHandle; }
void clearModuleHandle() { moduleHandle = nullptr; }
