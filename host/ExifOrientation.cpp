/*
 * Walks the first directory of an EXIF block, in either byte order, to its orientation entry, and
 * answers 1 for whatever it cannot use.
 */
#include "host/ExifOrientation.h"

#include <cstring>

namespace host {

int exifOrientation(const uint8_t* data, std::size_t size) {
    constexpr std::size_t kPrefix = 6, kEntryBytes = 12;
    constexpr uint32_t kOrientationTag = 0x0112;
    if (data == nullptr || size < kPrefix + 8 || std::memcmp(data, "Exif\0\0", kPrefix) != 0)
        return 1;
    const uint8_t* tiff = data + kPrefix;
    const std::size_t length = size - kPrefix;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    // Checks no bounds itself, so callers do that first. The bytes 01 12 give 0x0112 in big-endian
    // order and 0x1201 in little-endian.
    const auto get = [&](std::size_t at, int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= uint32_t(tiff[at + std::size_t(i)]) << (8 * (little ? i : count - 1 - i));
        return v;
    };
    if (get(2, 2) != 42) return 1;
    const std::size_t directory = get(4, 4);
    // Offsets count from the TIFF header, whose 8 bytes no directory may overlap. The 2 bytes kept
    // free hold the entry count.
    if (directory < 8 || directory > length - 2) return 1;
    const std::size_t entries = get(directory, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntryBytes;
        // The count may claim more entries than the block holds.
        if (entry + kEntryBytes > length) break;
        if (get(entry, 2) != kOrientationTag) continue;
        // The first value, of any unsigned integer type: BYTE (1), SHORT (3) or LONG (4). Values
        // of more than 4 bytes in all lie where the entry's last 4 bytes point.
        const uint32_t type = get(entry + 2, 2), count = get(entry + 4, 4);
        const int bytes = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;
        if (bytes == 0 || count == 0) return 1;
        std::size_t at = entry + 8;
        // One SHORT takes 2 bytes and lies in the entry; three take 6 and lie elsewhere.
        if (uint64_t(count) * uint64_t(bytes) > 4) {
            at = get(entry + 8, 4);
            // Testing at first keeps the subtraction from wrapping.
            if (at > length || length - at < std::size_t(bytes)) return 1;
        }
        const uint32_t value = get(at, bytes);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

} // namespace host
