/*
 * Remembers colour conversions in a hash table, so that a colour met again is answered from the
 * table. A caller runs lookup first; after a miss it leaves the converted colour in the same
 * components and runs insert, which stores it under the key and hash that lookup left behind. Both
 * walk the same probe sequence, so what insert places is found again. Entries are not removed
 * singly; clear empties the whole table.
 */
#include "kernel/ColorCache.h"

#include "foundation/Exception.h"
#include "kernel/ImageModes.h"
#include "kernel/MemoryHandle.h"

#include <cstring>

namespace {
constexpr int kTableBytes = 0x100000;

bool isPrime(int n) {
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}
} // namespace

// Counts down from n until a prime turns up, so 10 yields 7. The fallback of 1 keeps the modulo by
// the capacity defined.
int largestPrimeAtMost(int n) {
    for (int p = n; p >= 2; --p)
        if (isPrime(p)) return p;
    return 1;
}

cHashColorCache::cHashColorCache(int sourceMode, int destinationMode, int16_t* components)
    : keySize_(channelCount(sourceMode)),
      entrySize_(channelCount(sourceMode) + channelCount(destinationMode)), components_(components),
      sourceMode_(sourceMode), destinationMode_(destinationMode) {
    initImageModeTables();
    capacity_ = largestPrimeAtMost(kTableBytes / entrySize_);
    fillLimit_ = int(capacity_ * 0.8);
    // Less memory than asked for still gives a cache, down to a single entry.
    for (;;) {
        try {
            memory_ = std::make_unique<cMemoryHandle>(capacity_ * entrySize_);
            break;
        } catch (KERNEL::cMEMException* e) {
            if (capacity_ <= 1) throw;
            delete e;
            capacity_ = largestPrimeAtMost(capacity_ - 1);
        }
    }
    table_ = static_cast<uint8_t*>(memory_->lock());
    occupied_.assign(size_t(capacity_), 0);
    clear();
}

cHashColorCache::~cHashColorCache() = default;

void cHashColorCache::clear() {
    if (table_) std::memset(table_, 0, size_t(capacity_) * entrySize_);
    std::fill(occupied_.begin(), occupied_.end(), 0);
    entries_ = 0;
}

// Key bytes read as signed 8-bit values, in 32-bit arithmetic.
uint32_t cHashColorCache::hash() const {
    uint32_t h = 0;
    // Bytes from 128 up count as negative and wrap: the components 1 and 255 give 1 * 256 - 1 =
    // 255.
    for (int k = 0; k < keySize_; ++k) h = h * 256 + uint32_t(int32_t(int8_t(components_[k])));
    return h % uint32_t(capacity_);
}

bool cHashColorCache::lookup() {
    lastHash_ = hash();
    uint8_t key[4];
    for (int k = 0; k < 4; ++k) key[k] = uint8_t(components_[k]);
    const int results = entrySize_ - keySize_;
    uint32_t d = lastHash_;
    // The step is the hash itself: with capacity 101 and hash 40 the slots are 40, 80, 19 and so
    // on. Hash 0 stays on slot 0 for every probe.
    for (int probe = 0; probe < kProbes; ++probe, d += lastHash_) {
        const uint32_t index = d % uint32_t(capacity_);
        const uint8_t* e = table_ + size_t(index) * entrySize_;
        if (occupied_[index] && std::memcmp(e, key, size_t(keySize_)) == 0) {
            for (int k = 0; k < results; ++k)
                components_[k] = int16_t((components_[k] & 0xFF00) | e[keySize_ + k]);
            return true;
        }
    }
    // By the time insert runs, the components hold the result and no longer the key, so the key is
    // kept here.
    std::memcpy(savedKey_, key, sizeof key);
    return false;
}

void cHashColorCache::insert() {
    const int results = entrySize_ - keySize_;
    uint32_t d = lastHash_;
    for (int probe = 0; probe < kProbes; ++probe, d += lastHash_) {
        const uint32_t index = d % uint32_t(capacity_);
        if (occupied_[index]) continue;
        uint8_t* e = table_ + size_t(index) * entrySize_;
        std::memcpy(e, savedKey_, size_t(keySize_));
        for (int k = 0; k < results; ++k) e[keySize_ + k] = uint8_t(components_[k]);
        occupied_[index] = 1;
        ++entries_;
        return;
    }
    // Reached when every probe met a taken slot; the current colour is then not stored. A capacity
    // of 101 gives a limit of 80, so the table is emptied from 81 entries on.
    if (entries_ > fillLimit_) clear();
}

cColorCache* cColorCacheRegistry::cache(int sourceMode, int destinationMode, int16_t* components) {
    std::unique_ptr<cColorCache>& c = caches_[sourceMode * 256 + destinationMode];
    if (!c) c.reset(makeCache(sourceMode, destinationMode, components));
    return c.get();
}

// Lab pairs, and pairs without channels, remember nothing.
cColorCache* cColorCacheRegistry::makeCache(int sourceMode, int destinationMode,
                                            int16_t* components) {
    if (sourceMode == ImageMode::kLab || destinationMode == ImageMode::kLab ||
        channelCount(sourceMode) < 1 || channelCount(destinationMode) < 1 ||
        channelCount(sourceMode) > 4 || channelCount(destinationMode) > 4)
        return new cNullColorCache();
    return new cHashColorCache(sourceMode, destinationMode, components);
}
