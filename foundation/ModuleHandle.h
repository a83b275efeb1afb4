// The process-wide handle of the plug-in's own module.
#pragma once

#include "platform/Module.h"

void setModuleHandle(platform::ModuleHandle handle);
platform::ModuleHandle getModuleHandle();
void clearModuleHandle();
