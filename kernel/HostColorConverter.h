// Converts one colour at a time between two image modes' colour spaces with the host's colour
// services, remembering answers in the colour cache of the pair.
#pragma once

#include "hostapi/ColorServices.h"
#include "kernel/Host.h"

class cColorCache;
class cColorCacheRegistry;

class cHostColorConverter : public cColorConverter {
public:
    cHostColorConverter(int sourceMode, int destinationMode, cHost* host,
                        cColorCacheRegistry* registry);

    void convert() override;
    int16_t* components() override { return info_.colorComponents; }
    // Re-targets the converter; the cache is the registry's for the pair (none without one).
    void setModes(int sourceMode, int destinationMode);
    // The registry to remember answers in from now on. The plug-in deletes its registry, and
    // the caches with it, when it makes the next: the cache of the last one is forgotten.
    void setRegistry(cColorCacheRegistry* registry);

    int sourceMode() const { return sourceMode_; }
    int destinationMode() const { return destinationMode_; }

private:
    int sourceMode_;
    int destinationMode_;
    cHost* host_;
    hostapi::ColorServicesInfo info_{};
    cColorCacheRegistry* registry_;
    // Taken from the registry at the first conversion after a change of modes or registry.
    cColorCache* cache_ = nullptr;
};
