// The host adapter through which every preview view reaches the host: region requests, blocks
// over the host's buffers, pixel display, the filter rectangle and the image mode. Process-wide;
// the entry point hands it over at every call but the about box.
#pragma once

class cHost;

void setPreviewHost(cHost* host);
cHost* previewHost();
