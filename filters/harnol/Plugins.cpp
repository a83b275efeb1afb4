/*
 * Ties the Harnol plug-in to its channel-mixing toning definition.
 */
#include "filters/harnol/Plugins.h"

#include "filters/harnol/Harnol.h"

TINTORA_CATALOG_DEFINITIONS(Harnol, kHarnolDefinition)
