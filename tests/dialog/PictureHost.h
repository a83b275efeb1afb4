// A host over one RGB picture (8 or 16 bits) for the dialog tests and benchmarks: it delivers any
// region at any sampling step by point sampling, as the host program does, counts the requests,
// can refuse them, and draws displayed pixels into the window's surface.
#pragma once

#include "gui/Window.h"
#include "kernel/PixelBlock.h"
#include "platform/SurfaceView.h"
#include "resources/tools/HeapHost.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Pictures come from a paint function asked for one channel of one point at a time, so no full
// image is stored. A region request samples that function into one buffer, and the input block is
// then built over that buffer, so the request must come first. The next granted request refills
// the buffer, so a block should not be relied on past it. Drawing is separate: it reads whatever
// block it is handed. The public counters and last-request fields let a test see what was asked
// for.
class cPictureHost : public cHeapHost {
public:
    using Painter = std::function<uint8_t(int x, int y, int channel)>;

    // Mode 3 (8 bits) or 11 (16 bits, each painted value v stored as 128 v).
    cPictureHost(int width, int height, Painter paint, int mode = 3)
        : width_(width), height_(height), mode_(mode), paint_(std::move(paint)) {}

    int imageMode() override { return mode_; }
    void filterRect(cRect& out) override { out = cRect(0, width_, 0, height_); }
    void imageSize(int& w, int& h) override {
        w = width_;
        h = height_;
    }
    // Asks the painter directly in full-size picture coordinates; the value stays 8-bit even in
    // mode 11, and no request is counted.
    uint8_t sample(int x, int y, int c) const { return paint_(x, y, c); }

    void requestRegion(const cRect& rect, int step) override {
        ++requests;
        requested = rect;
        requestedStep = step;
        // A refused request is still counted and recorded, but leaves the old samples in the
        // buffer; inputBlock then gives null instead of them.
        failed = refuse;
        if (refuse) return;
        const int w = std::max(rect.width(), 0), h = std::max(rect.height(), 0);
        const std::size_t sampleBytes = mode_ == 11 ? 2 : 1;
        pixels_.assign(std::size_t(w) * h * 3 * sampleBytes, 0);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                for (int c = 0; c < 3; ++c) {
                    // The rectangle is in sampled pixels, so the step scales it to picture points:
                    // left 10, i 3, step 2 reads x = 26.
                    const uint8_t v = paint_((rect.left + i) * step, (rect.top + j) * step, c);
                    // Counts samples, not bytes, hence the doubling for 16 bits below.
                    const std::size_t at = (std::size_t(j) * w + i) * 3 + c;
                    if (sampleBytes == 1) {
                        pixels_[at] = v;
                    } else {
                        const uint16_t wide = uint16_t(v * 128);
                        std::memcpy(&pixels_[at * 2], &wide, 2);
                    }
                }
    }
    bool requestFailed() override { return failed; }
    void inputBlock(cPixelBlock*& out) override {
        if (failed) {
            out = nullptr;
            return;
        }
        const int w = requested.width(), h = requested.height();
        out = createPixelBlockOverMemory(pixels_.data(), w * requestedStep, h * requestedStep, 1, 3,
                                         0, requestedStep, 3, w * 3, 0, 0);
    }
    // Draws 8-bit RGB or gray pixels into the window's surface at (x, y).
    void displayPixels(int x, int y, int w, int h, cPixelBlock* block, cPixelBlock*,
                       GUI::cWindow* window) override {
        // Counted before the checks, so clipped or surfaceless draws count in full.
        ++displays;
        displayedPixels += int64_t(w) * h;
        platform::SurfaceView* view = window ? window->surfaceView() : nullptr;
        if (view == nullptr || block == nullptr || block->data == nullptr) return;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int sx = x + i, sy = y + j;
                if (sx < view->clipLeft || sx >= view->clipRight || sy < view->clipTop ||
                    sy >= view->clipBottom)
                    continue;
                const uint8_t* p = block->data + std::size_t(j) * block->rowBytes +
                                   std::size_t(i) * block->columnBytes;
                const uint8_t r = p[0], g = block->columnBytes >= 3 ? p[1] : p[0],
                              b = block->columnBytes >= 3 ? p[2] : p[0];
                // Packs as 0xRRGGBB: 220, 140, 20 becomes 0xDC8C14.
                view->pixels[std::size_t(sy) * view->rowPixels + sx] =
                    uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            }
    }

    int requests = 0;
    cRect requested;
    int requestedStep = 1;
    bool refuse = false;
    int displays = 0;
    int64_t displayedPixels = 0;

private:
    int width_, height_, mode_;
    Painter paint_;
    std::vector<uint8_t> pixels_;
    bool failed = false;
};
