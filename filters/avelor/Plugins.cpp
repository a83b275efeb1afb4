/*
 * Defines Avelor's thin catalogue classes and their factory, running kAvelorDefinition.
 */
#include "filters/avelor/Plugins.h"

#include "filters/avelor/Avelor.h"

TINTORA_CATALOG_DEFINITIONS(Avelor, kAvelorDefinition)
