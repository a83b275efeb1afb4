/*
 * Defines Cendry's thin catalogue classes and their factory, running kCendryDefinition.
 */
#include "filters/cendry/Plugins.h"

#include "filters/cendry/Cendry.h"

TINTORA_CATALOG_DEFINITIONS(Cendry, kCendryDefinition)
