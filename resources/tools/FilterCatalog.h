// The filters of the plug-ins this build makes, each with the definition its plug-in runs.
// Every plug-in target adds its own entry through a source generated from
// FilterCatalogEntry.cpp.in, so a new plug-in joins the tools that use this list by itself.
#pragma once

#include "filters/common/FilterDefinition.h"

#include <string_view>
#include <vector>

struct FilterCatalogEntry {
    const char* name; // the plug-in's filter
    const cFilterDefinition& (*definition)();
};

// Adds an entry while the program starts; answers true for the registering source.
bool addFilterCatalogEntry(const char* name, const cFilterDefinition& (*definition)());

// Every entry, by name.
const std::vector<FilterCatalogEntry>& filterCatalog();

// The definition of that plug-in's filter, or null.
const cFilterDefinition* findCatalogDefinition(std::string_view name);
