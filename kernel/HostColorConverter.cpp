/*
 * Converts the colour held in info_ in place, asking the cache of the mode pair first and the
 * host's colour services only on a miss. A change of modes or of registry just drops the cache
 * pointer, and the next conversion fetches the matching cache.
 */
#include "kernel/HostColorConverter.h"

#include "kernel/CallContext.h"
#include "kernel/ColorCache.h"
#include "kernel/ImageModes.h"

cHostColorConverter::cHostColorConverter(int sourceMode, int destinationMode, cHost* host,
                                         cColorCacheRegistry* registry)
    : sourceMode_(sourceMode), destinationMode_(destinationMode), host_(host), registry_(registry) {
    setModes(sourceMode, destinationMode);
}

void cHostColorConverter::setModes(int sourceMode, int destinationMode) {
    sourceMode_ = sourceMode;
    destinationMode_ = destinationMode;
    info_.infoSize = hostapi::kColorServicesInfoSize;
    info_.selector = hostapi::kColorConvert;
    info_.sourceSpace = int16_t(colorSpace(sourceMode));
    info_.resultSpace = int16_t(colorSpace(destinationMode));
    info_.reservedSourceInfo = nullptr;
    info_.reservedResultInfo = nullptr;
    info_.reserved = nullptr;
    cache_ = nullptr;
}

void cHostColorConverter::setRegistry(cColorCacheRegistry* registry) {
    registry_ = registry;
    cache_ = nullptr;
}

void cHostColorConverter::convert() {
    // The registry is handed the component array itself, which is how lookup() and insert() can do
    // without arguments.
    if (cache_ == nullptr && registry_)
        cache_ = registry_->cache(sourceMode_, destinationMode_, info_.colorComponents);
    if (cache_ && cache_->lookup()) return;
    hostapi::FilterRecord* record = hostFilterRecord();
    if (record && record->colorServices) record->colorServices(&info_);
    if (cache_) cache_->insert();
}
