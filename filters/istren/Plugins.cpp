/*
 * Connects the five definitions of the family to their catalog classes, one macro line for each
 * member.
 */
#include "filters/istren/Plugins.h"

#include "filters/istren/Istren.h"

TINTORA_CATALOG_DEFINITIONS(Istren, kIstrenDefinition)
TINTORA_CATALOG_DEFINITIONS(Yorvan, kYorvanDefinition)
TINTORA_CATALOG_DEFINITIONS(Arkolin, kArkolinDefinition)
TINTORA_CATALOG_DEFINITIONS(Bevrast, kBevrastDefinition)
TINTORA_CATALOG_DEFINITIONS(Jaskel, kJaskelDefinition)
