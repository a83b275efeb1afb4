/*
 * Holds the one host pointer the previews share, null until set and not owned here.
 */
#include "dialog/PreviewHost.h"

namespace {
cHost* current = nullptr;
}

void setPreviewHost(cHost* host) {
    current = host;
}

cHost* previewHost() {
    return current;
}
