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

    int sourceMode() const { return sourceMode_; }
    int destinationMode() const { return destinationMode_; }

private:
    int sourceMode_;
    int destinationMode_;
    cHost* host_;
    hostapi::ColorServicesInfo info_{};
    cColorCacheRegistry* registry_;
    cColorCache* cache_ = nullptr;
};
