/*
 * Connects the five definitions of the family to their catalog classes, one macro line for each
 * member.
 */
#include "filters/holvane/Plugins.h"

#include "filters/holvane/Holvane.h"

TINTORA_CATALOG_DEFINITIONS(Holvane, kHolvaneDefinition)
TINTORA_CATALOG_DEFINITIONS(Corlith, kCorlithDefinition)
TINTORA_CATALOG_DEFINITIONS(Dravel, kDravelDefinition)
TINTORA_CATALOG_DEFINITIONS(Emberth, kEmberthDefinition)
TINTORA_CATALOG_DEFINITIONS(Fennor, kFennorDefinition)
