// Buffers kept for reuse, each with its capacity: handed out smallest first among those large
// enough, and never more kept than a limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class Buffer> class cKeptBuffers {
public:
    // The smallest kept buffer of at least `size` bytes, taken out of the list, with its
    // capacity; false when every kept buffer is smaller.
    bool take(std::size_t size, Buffer& buffer, std::size_t& capacity) {
        auto best = kept_.end();
        for (auto k = kept_.begin(); k != kept_.end(); ++k)
            if (k->capacity >= size && (best == kept_.end() || k->capacity < best->capacity))
                best = k;
        if (best == kept_.end()) return false;
        buffer = best->buffer;
        capacity = best->capacity;
        kept_.erase(best);
        return true;
    }

    // Keeps the buffer; beyond `most` buffers the smallest goes to free(buffer).
    template <class Free>
    void keep(Buffer buffer, std::size_t capacity, std::size_t most, Free free) {
        kept_.push_back({buffer, capacity});
        if (kept_.size() <= most) return;
        auto smallest =
            std::min_element(kept_.begin(), kept_.end(),
                             [](const Kept& a, const Kept& b) { return a.capacity < b.capacity; });
        free(smallest->buffer);
        kept_.erase(smallest);
    }

    // Every kept buffer to free(buffer).
    template <class Free> void clear(Free free) {
        for (const Kept& k : kept_) free(k.buffer);
        kept_.clear();
    }

private:
    struct Kept {
        Buffer buffer;
        std::size_t capacity;
    };
    std::vector<Kept> kept_;
};
