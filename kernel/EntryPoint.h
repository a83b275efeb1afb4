// The plug-in's one export and the selector dispatch behind it, with the instance that survives
// between host calls in a block of the host's handle.
#pragma once

#include "hostapi/FilterRecord.h"

#include <cstddef>
#include <cstdint>

class cFilterPlugin;

// The module's load and unload routine, run when the shared object is loaded and unloaded:
// loading stores the module handle; unloading drops the string table, then forgets the handle.
void moduleAttached();
void moduleDetached();

// The filter's factory: a new instance (made with `new (std::nothrow)`), or null when no handle
// could be had. Each plug-in module registers its own before the host calls it.
using PluginFactory = cFilterPlugin* (*)();
void setPluginFactory(PluginFactory factory);
// The about box, which belongs to the dialog layer: made, run modally without a parent and
// deleted. Registered by the module with its factory; without one the about selector shows
// nothing.
using AboutBoxRunner = void (*)();
void setAboutBox(AboutBoxRunner runner);

// Catches every exception that leaves a selector: the instance is destroyed and the result is
// -108, so that the host never sees an exception.
extern "C" __attribute__((visibility("default"))) void
ENTRYPOINT(int16_t selector, hostapi::FilterRecord* record, intptr_t* data, int16_t* result);

void dispatchSelector(int16_t selector, hostapi::FilterRecord* record, intptr_t* data,
                      int16_t* result);
// Stores the call context; the instance in the data word, or a new one from the factory when the
// word is 0. Null when there is none.
cFilterPlugin* getInstance(int16_t* result, intptr_t* data, hostapi::FilterRecord* record);

// For the factories: a locked block of a new handle whose handle is stored in the data word;
// null (and the word 0) when none can be made. The handle stays locked until it is disposed.
void* newInstanceHandle(std::size_t size);
// Disposes the handle in the data word and sets the word to 0.
void disposeInstanceHandle();

void runAboutBox();
