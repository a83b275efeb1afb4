/*
 * Chooses the C++ class of a pixel block from its image mode. The switch in byMode is the one
 * place that ties modes to classes, so a new class needs a case there to be created by these
 * functions. Each factory passes it two callables: one builds whichever class the tag names, the
 * other builds the generic cPixelBlock for the remaining modes.
 */
#include "kernel/CMYKPixelBlock.h"
#include "kernel/GrayPixelBlock.h"
#include "kernel/Int32PixelBlock.h"
#include "kernel/LabPixelBlock.h"
#include "kernel/PixelBlock.h"
#include "kernel/RGB16PixelBlock.h"
#include "kernel/RGBPixelBlock.h"

#include <new>

namespace {
// An empty object that carries a class as a type. A generic lambda receives it by value and
// recovers the class through decltype(tag)::type, so no block has to exist beforehand.
template <class C> struct Tag { using type = C; };

// make(Tag<Class>) for a mode with a class, generic() otherwise; null when the heap is out.
template <class Make, class Generic> cPixelBlock* byMode(int mode, Make make, Generic generic) {
    // Only std::bad_alloc turns into null. Other exceptions pass through, among them the one
    // allocateOwnMemory throws for an excessive size, so callers have to expect both outcomes.
    try {
        switch (mode) {
        case cGrayPixelBlock::kMode:
            return make(Tag<cGrayPixelBlock>());
        case cRGBPixelBlock::kMode:
            return make(Tag<cRGBPixelBlock>());
        case cCMYKPixelBlock::kMode:
            return make(Tag<cCMYKPixelBlock>());
        case cLabPixelBlock::kMode:
            return make(Tag<cLabPixelBlock>());
        case cGray16PixelBlock::kMode:
            return make(Tag<cGray16PixelBlock>());
        case cRGB16PixelBlock::kMode:
            return make(Tag<cRGB16PixelBlock>());
        case cLab16PixelBlock::kMode:
            return make(Tag<cLab16PixelBlock>());
        case cCMYK16PixelBlock::kMode:
            return make(Tag<cCMYK16PixelBlock>());
        case cInt32PixelBlock::kMode:
            return make(Tag<cInt32PixelBlock>());
        default:
            return generic();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

cPixelBlock* createPixelBlock(int mode) {
    return byMode(
        mode, [](auto tag) -> cPixelBlock* { return new typename decltype(tag)::type(); },
        [] { return new cPixelBlock(); });
}

cPixelBlock* createPixelBlockOnRects(const cRect& data, const cRect& active, int planeBytes,
                                     int columnBytes, int scale, int mode, int rowBytes) {
    return byMode(
        mode,
        [&](auto tag) -> cPixelBlock* {
            // The class gets neither planeBytes nor mode, so for these modes the caller's
            // planeBytes has no effect. Only the generic block takes it as given.
            return new typename decltype(tag)::type(data, active, columnBytes, scale, rowBytes);
        },
        [&] {
            return new cPixelBlock(data, active, planeBytes, columnBytes, scale, mode, rowBytes);
        });
}

cPixelBlock* createPixelBlockOfSize(int width, int height, int planeBytes, int columnBytes,
                                    int border, int scale, int mode, int rowBytes, int x, int y) {
    return byMode(
        mode,
        [&](auto tag) -> cPixelBlock* {
            return new typename decltype(tag)::type(width, height, columnBytes, border, scale,
                                                    rowBytes, x, y);
        },
        [&] {
            return new cPixelBlock(width, height, planeBytes, columnBytes, border, scale, mode,
                                   rowBytes, x, y);
        });
}

cPixelBlock* createPixelBlockOverMemory(uint8_t* memory, int width, int height, int planeBytes,
                                        int columnBytes, int border, int scale, int mode,
                                        int rowBytes, int x, int y) {
    return byMode(
        mode,
        [&](auto tag) -> cPixelBlock* {
            return new typename decltype(tag)::type(memory, width, height, columnBytes, border,
                                                    scale, rowBytes, x, y);
        },
        [&] {
            return new cPixelBlock(memory, width, height, planeBytes, columnBytes, border, scale,
                                   mode, rowBytes, x, y);
        });
}

// The class follows the requested mode, not the mode or class of the source.
cPixelBlock* createPixelBlockInMode(int mode, const cPixelBlock& source, bool copyPixels) {
    return byMode(
        mode,
        [&](auto tag) -> cPixelBlock* {
            return new typename decltype(tag)::type(mode, source, copyPixels);
        },
        [&] { return new cPixelBlock(mode, source, copyPixels); });
}

// The view takes data as it is at the moment of the call, so this block must be locked first and
// stay locked while the view is used. The view gets no handle and frees nothing.
cPixelBlock* cPixelBlock::createView() const {
    auto generic = [this] {
        return new cPixelBlock(data, dataRect, activeRect, planeBytes, columnBytes, scale, mode,
                               rowBytes);
    };
    // A class without a block over caller memory on rectangles (16-bit gray) gives the generic
    // block.
    return byMode(
        mode,
        [this, &generic](auto tag) -> cPixelBlock* {
            using C = typename decltype(tag)::type;
            // The test has to be if constexpr: the branch not taken is then never instantiated.
            // With a plain if, a class lacking this constructor would not compile.
            if constexpr (std::is_constructible_v<C, uint8_t*, const cRect&, const cRect&, int, int,
                                                  int>)
                return new C(data, dataRect, activeRect, columnBytes, scale, rowBytes);
            else
                return generic();
        },
        generic);
}
