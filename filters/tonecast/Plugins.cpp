/*
 * Supplies the definitions behind five sets of catalog classes, pairing each Tonecast member with
 * its own filter definition.
 */
#include "filters/tonecast/Plugins.h"

#include "filters/tonecast/Tonecast.h"

TINTORA_CATALOG_DEFINITIONS(Faroth, kFarothDefinition)
TINTORA_CATALOG_DEFINITIONS(Quindle, kQuindleDefinition)
TINTORA_CATALOG_DEFINITIONS(Tovrin, kTovrinDefinition)
TINTORA_CATALOG_DEFINITIONS(Zeltra, kZeltraDefinition)
TINTORA_CATALOG_DEFINITIONS(Gastrel, kGastrelDefinition)
