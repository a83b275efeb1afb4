// The edge-extending cursor every pixel loop reads and writes through. Placed at image
// coordinates, it moves one stored pixel at a time and repeats the edge pixel outside the
// block's data rectangle.
#pragma once

#include <cstdint>
#include <cstring>

class cPixelCursor {
public:
    cPixelCursor() = default;
    virtual ~cPixelCursor() = default;
    cPixelCursor(const cPixelCursor&) = default;
    cPixelCursor& operator=(const cPixelCursor&) = default;

    uint8_t* channel0 = nullptr;
    uint8_t* channel1 = nullptr;
    uint8_t* channel2 = nullptr;
    int32_t columnBytes = 0;
    int32_t rowBytes = 0;
    int32_t x = 0;
    int32_t columnsLeft = 0;
    int32_t y = 0;
    int32_t rowsLeft = 0;
    int32_t rowsBefore = 0;
    int32_t rowsAfter = 0;
    int32_t columnsBefore = 0;
    int32_t columnsAfter = 0;

    void right() {
        if (columnsLeft == 1) return;
        if (columnsBefore != 0) {
            --columnsBefore;
            return;
        }
        channel0 += columnBytes;
        channel1 += columnBytes;
        channel2 += columnBytes;
        ++x;
        --columnsLeft;
    }

    void down() {
        if (rowsLeft == 1) return;
        if (rowsBefore != 0) {
            --rowsBefore;
            return;
        }
        channel0 += rowBytes;
        channel1 += rowBytes;
        channel2 += rowBytes;
        ++y;
        --rowsLeft;
    }

    // Sample c of the current pixel; samples of mode 17 are signed 32-bit, the others unsigned.
    template <class T> T get(int c) const {
        T v;
        std::memcpy(&v, address(c), sizeof v);
        return v;
    }
    template <class T> void put(int c, T v) const { std::memcpy(address(c), &v, sizeof v); }

    // The stored index that image coordinate v maps to at sampling step s: rounded to the
    // nearest, halves away from zero.
    static int storedCoordinate(int v, int s) { return s == 1 ? v : (v + v % s) / s; }

private:
    uint8_t* address(int c) const {
        return c < 3 ? (c == 0   ? channel0
                        : c == 1 ? channel1
                                 : channel2)
                     : channel2 + (c - 2) * (channel1 - channel0);
    }
};
