/*
 * Supplies the definitions behind Selmar's catalog classes, using kSelmarDefinition.
 */
#include "filters/selmar/Plugins.h"

#include "filters/selmar/Selmar.h"

TINTORA_CATALOG_DEFINITIONS(Selmar, kSelmarDefinition)
