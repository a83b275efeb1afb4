/*
 * Connects the Norrik definition to its plug-in classes through one macro.
 */
#include "filters/norrik/Plugins.h"

#include "filters/norrik/Norrik.h"

TINTORA_CATALOG_DEFINITIONS(Norrik, kNorrikDefinition)
