// Memory that a kernel routine works in for the length of one call and that the next call takes
// again: the tiles of a filtering run ask for the same sizes one after the other, and fresh pages
// for every tile cost more than the work done in them. One pool for the module; calls come from
// the host's one thread.
#pragma once

#include <cstddef>
#include <type_traits>

namespace scratch {

// A buffer of at least `bytes` bytes, aligned for any vector load, contents undefined: a kept
// one when one is large enough, else a new one.
void* take(std::size_t bytes, std::size_t& capacity);
// Keeps the buffer for a later take.
void give(void* buffer, std::size_t capacity);
// Frees every kept buffer.
void release();

} // namespace scratch

// `count` values of a plain type in pool memory, given back when it goes.
template <class T> class cScratch {
    static_assert(std::is_trivially_copyable_v<T>, "scratch memory holds plain values");

public:
    cScratch() = default;
    explicit cScratch(std::size_t count) { reset(count); }
    ~cScratch() { clear(); }
    cScratch(const cScratch&) = delete;
    cScratch& operator=(const cScratch&) = delete;

    // Room for `count` values; what the memory held before is undefined.
    void reset(std::size_t count) {
        if (count * sizeof(T) <= capacity_) return;
        clear();
        data_ = static_cast<T*>(scratch::take(count * sizeof(T), capacity_));
    }
    T* get() const { return data_; }
    T& operator[](std::size_t i) const { return data_[i]; }

private:
    void clear() {
        if (data_) scratch::give(data_, capacity_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    std::size_t capacity_ = 0;
};
