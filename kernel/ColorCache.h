// Caches of colour conversions per pair of image modes, keyed by the source colour, so that
// repeated colours cost no call to the host's colour services.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class cMemoryHandle;

// Works on the four 16-bit components of a colour converter; only their low bytes are used.
class cColorCache {
public:
    virtual ~cColorCache() = default;
    // On a hit writes the remembered result into the components and answers true.
    virtual bool lookup() = 0;
    // Remembers the components' current value as the result for the key of the last lookup.
    virtual void insert() = 0;
};

class cNullColorCache : public cColorCache {
public:
    bool lookup() override { return false; }
    void insert() override {}
};

// Open addressing over a table of at most 1 MB from the host's buffers. Which slots hold an
// entry is recorded apart from the entries, so that every colour, black included, is a key.
class cHashColorCache : public cColorCache {
public:
    static constexpr int kProbes = 7;

    // Throws KERNEL::cMEMException (by pointer) when not even one entry can be had.
    cHashColorCache(int sourceMode, int destinationMode, int16_t* components);
    ~cHashColorCache() override;

    bool lookup() override;
    void insert() override;

    int capacity() const { return capacity_; }
    int fillLimit() const { return fillLimit_; }
    int entries() const { return entries_; }
    int entrySize() const { return entrySize_; }
    uint32_t lastHash() const { return lastHash_; }

private:
    uint32_t hash() const;
    void clear();

    uint8_t* table_ = nullptr;
    std::unique_ptr<cMemoryHandle> memory_;
    int keySize_;
    int entrySize_;
    int capacity_;
    int16_t* components_;
    uint8_t savedKey_[4] = {};
    int fillLimit_;
    int entries_ = 0;
    int sourceMode_;
    int destinationMode_;
    uint32_t lastHash_ = 0;
    std::vector<uint8_t> occupied_;
};

// The caches of one plug-in instance, one per mode pair, deleted with it. A cache works on the
// components of the converter it was made for: two documents open at once each convert through
// a registry of their own, so that neither reads the other's components nor keeps a cache past
// the other's finish.
class cColorCacheRegistry {
public:
    cColorCacheRegistry() = default;
    cColorCacheRegistry(const cColorCacheRegistry&) = delete;
    cColorCacheRegistry& operator=(const cColorCacheRegistry&) = delete;

    // The components are used only when the pair's cache is made.
    cColorCache* cache(int sourceMode, int destinationMode, int16_t* components);
    static cColorCache* makeCache(int sourceMode, int destinationMode, int16_t* components);

private:
    std::map<int, std::unique_ptr<cColorCache>> caches_;
};

// The largest prime not above n; 1 when there is none.
int largestPrimeAtMost(int n);
