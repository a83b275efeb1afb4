// The point and neighbourhood operations of the 8-bit RGB block, and its scale-down.
#include "kernel/RGBPixelBlock.h"

#include "foundation/Exception.h"
#include "kernel/PixelLoop.h"
#include "kernel/Random.h"
#include "kernel/ReadingCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
uint8_t clamp8(int64_t v) {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// The value stored without limiting: its low byte.
uint8_t low8(int64_t v) {
    return uint8_t(v & 0xFF);
}

int channel(const cPixelCursor& p, int c) {
    return p.get<uint8_t>(c);
}

int gray(const cPixelCursor& p) {
    return (channel(p, 0) + channel(p, 1) + 2 * channel(p, 2)) >> 2;
}

void putAll(const cPixelCursor& p, uint8_t v) {
    for (int c = 0; c < 3; ++c) p.put<uint8_t>(c, v);
}

// D_c = S_c + v, limited to 0..255, in every channel.
void putOffset(const cPixelCursor& s, const cPixelCursor& t, int64_t v) {
    for (int c = 0; c < 3; ++c) t.put<uint8_t>(c, clamp8(channel(s, c) + v));
}

void copyPixel(const cPixelCursor& from, const cPixelCursor& to) {
    for (int c = 0; c < 3; ++c) to.put<uint8_t>(c, from.get<uint8_t>(c));
}

// Image positions far beyond any block read its edge pixels as well as the 16-bit coordinates
// do; limiting them keeps the cursor's arithmetic in range.
int imageCoordinate(int64_t v) {
    return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

// A cursor placed on the block at an image position.
cPixelCursor pixelAt(const cPixelBlock& b, int64_t x, int64_t y) {
    cPixelCursor c;
    b.cursor(c, imageCoordinate(x), imageCoordinate(y));
    return c;
}

// Noise on a block at step s is divided by the square root of s, in floating point before it
// is truncated: at a step of 4 it is halved.
int64_t perStep(int64_t n, int step) {
    return int64_t(std::trunc(double(n) / std::sqrt(double(step))));
}

// The emboss offset in stored pixels: from the distance along the angle, the distance growing
// by a quarter until at least one coordinate is whole. A distance or angle that is no number
// counts as 0; distances beyond the 16-bit coordinates reach no further.
void embossOffset(float distance, float angle, int& dx, int& dy) {
    float t = std::isnan(distance) ? 0.0f : std::clamp(distance, -65535.0f, 65535.0f);
    const double a = std::isfinite(angle) ? double(angle) : 0.0;
    for (;; t += 0.25f) {
        dx = int(std::trunc(double(t) * std::cos(a)));
        dy = int(std::trunc(double(t) * std::sin(a)));
        if (dx != 0 || dy != 0) return;
    }
}

// The convention's loop for the operations below: f(in, x, y, S, D), where `in` is the source
// as it was before the call (a copy when the destination is the source itself, so that no
// read sees a pixel already written, not even where the last stored row or column is visited
// twice) and S its pixel at the image position (x, y).
template <class F> void forEachOutput(cPixelBlock& src, cPixelBlock* d, int mx, int my, F f) {
    if (!hasPixels(src) || !hasPixels(*d)) return;
    const cReadingCopy reading(src, d);
    forEachActivePixelPair(src, *d, mx, my,
                           [&](int x, int y, const cPixelCursor& s, const cPixelCursor& t) {
                               f(reading.block(), x, y, reading.at(s), t);
                           });
}

// f(S, D) for the point operations.
template <class F> void forEachOutputPixel(cPixelBlock& src, cPixelBlock* d, int mx, int my, F f) {
    forEachOutput(src, d, mx, my,
                  [&](const cPixelBlock&, int, int, const cPixelCursor& s, const cPixelCursor& t) {
                      f(s, t);
                  });
}

// f(S, P, D) with P the source pixel at the emboss offset from S.
template <class F>
void forEachEmbossPair(cPixelBlock& src, cPixelBlock* d, float distance, float angle, int mx,
                       int my, F f) {
    int dx = 0, dy = 0;
    embossOffset(distance, angle, dx, dy);
    const int64_t ox = int64_t(dx) * src.scale, oy = int64_t(dy) * src.scale;
    forEachOutput(src, d, mx, my,
                  [&](const cPixelBlock& in, int x, int y, const cPixelCursor& s,
                      const cPixelCursor& t) { f(s, pixelAt(in, x + ox, y + oy), t); });
}

// f(S, R, U, Q, D) with R, U and Q one image pixel (not one stored pixel) right, down, and
// right and down of S.
template <class F> void forEachEdgePair(cPixelBlock& src, cPixelBlock* d, int mx, int my, F f) {
    forEachOutput(
        src, d, mx, my,
        [&](const cPixelBlock& in, int x, int y, const cPixelCursor& s, const cPixelCursor& t) {
            f(s, pixelAt(in, x + 1, y), pixelAt(in, x, y + 1), pixelAt(in, x + 1, y + 1), t);
        });
}

// f(S, B, D) with B the source's pixel box-blurred by `radius`.
template <class F>
void forEachBlurredPair(cPixelBlock& src, cPixelBlock* d, int radius, int mx, int my, F f) {
    if (!hasPixels(src) || !hasPixels(*d)) return;
    std::unique_ptr<cPixelBlock> blurred(src.clone());
    blurred->lockMemory();
    blurred->boxBlur(float(radius), blurred.get(), mx, my);
    forEachOutput(src, d, mx, my,
                  [&](const cPixelBlock& in, int, int, const cPixelCursor& s,
                      const cPixelCursor& t) { f(s, sameInClone(s, in, *blurred), t); });
}
} // namespace

void cRGBPixelBlock::invert(cPixelBlock* d, int mx, int my) {
    forEachOutputPixel(*this, d, mx, my, [](const cPixelCursor& s, const cPixelCursor& t) {
        for (int c = 0; c < 3; ++c) t.put<uint8_t>(c, uint8_t(255 - channel(s, c)));
    });
}

void cRGBPixelBlock::toGray(cPixelBlock* d, int mx, int my) {
    forEachOutputPixel(*this, d, mx, my,
                       [](const cPixelCursor& s, const cPixelCursor& t) { putAll(t, gray(s)); });
}

// The reference is the mean of channels 1 and 2 whichever channel is emphasized.
void cRGBPixelBlock::emphasizeChannel(int k, int strength, cPixelBlock* d, int mx, int my) {
    k = std::clamp(k, 0, 2);
    const int64_t m = int64_t(std::trunc(strength * 1.28));
    forEachOutputPixel(*this, d, mx, my, [&](const cPixelCursor& s, const cPixelCursor& t) {
        const int64_t e =
            (int64_t(channel(s, k) - ((channel(s, 1) + channel(s, 2)) >> 1)) * m) >> 7;
        putOffset(s, t, e);
    });
}

// One draw per pixel, the same offset in all three channels.
void cRGBPixelBlock::addNoise(int amount, cPixelBlock* d, int mx, int my) {
    Random::seed(unsigned(Random::clockSeconds() + activeRect.left + activeRect.top));
    const int64_t a = amount;
    forEachOutputPixel(*this, d, mx, my, [&](const cPixelCursor& s, const cPixelCursor& t) {
        const int64_t v = a == 0 ? 0 : perStep(Random::draw() % (4 * a) - 2 * a, scale);
        putOffset(s, t, v);
    });
}

// The sum of three draws: a bell over -3a..3a.
void cRGBPixelBlock::addGaussianNoise(int amount, cPixelBlock* d, int mx, int my) {
    Random::seed(unsigned(Random::clockSeconds()));
    const int64_t a = amount;
    forEachOutputPixel(*this, d, mx, my, [&](const cPixelCursor& s, const cPixelCursor& t) {
        int64_t v = 0;
        if (a != 0) {
            const int64_t first = Random::draw() % (2 * a);
            const int64_t second = Random::draw() % (2 * a);
            const int64_t third = Random::draw() % (2 * a);
            v = perStep(first + second + third - 3 * a, scale);
        }
        putOffset(s, t, v);
    });
}

// One draw per pixel moves it along the diagonal: the same offset, in image pixels, in x and y.
void cRGBPixelBlock::diffuse(int distance, cPixelBlock* d, int mx, int my) {
    Random::seed(unsigned(Random::clockSeconds()));
    const int64_t a = distance;
    forEachOutput(
        *this, d, mx, my,
        [&](const cPixelBlock& in, int x, int y, const cPixelCursor& s, const cPixelCursor& t) {
            if (a == 0) {
                copyPixel(s, t);
                return;
            }
            const int64_t offset = Random::draw() % (2 * a) - a;
            copyPixel(pixelAt(in, x + offset, y + offset), t);
        });
}

void cRGBPixelBlock::unsharpMask(int radius, int amount, cPixelBlock* d, int mx, int my) {
    forEachBlurredPair(*this, d, radius, mx, my,
                       [&](const cPixelCursor& s, const cPixelCursor& b, const cPixelCursor& t) {
                           for (int c = 0; c < 3; ++c) {
                               const int64_t v = channel(s, c);
                               t.put<uint8_t>(c, clamp8(v + amount * (v - channel(b, c)) / 100));
                           }
                       });
}

void cRGBPixelBlock::highPass(int radius, cPixelBlock* d, int mx, int my) {
    forEachBlurredPair(*this, d, radius, mx, my,
                       [](const cPixelCursor& s, const cPixelCursor& b, const cPixelCursor& t) {
                           for (int c = 0; c < 3; ++c)
                               t.put<uint8_t>(c, clamp8(channel(s, c) - channel(b, c) + 128));
                       });
}

namespace {
// The edge strength of channel c: the two diagonal differences of the 2 x 2 square.
int edge(const cPixelCursor& a, const cPixelCursor& r, const cPixelCursor& u, const cPixelCursor& q,
         int c) {
    return std::abs(channel(a, c) - channel(q, c)) + std::abs(channel(r, c) - channel(u, c));
}
} // namespace

void cRGBPixelBlock::findEdges(cPixelBlock* d, int mx, int my) {
    forEachEdgePair(*this, d, mx, my,
                    [](const cPixelCursor& a, const cPixelCursor& r, const cPixelCursor& u,
                       const cPixelCursor& q, const cPixelCursor& t) {
                        for (int c = 0; c < 3; ++c)
                            t.put<uint8_t>(c, uint8_t(std::min(255, edge(a, r, u, q, c))));
                    });
}

void cRGBPixelBlock::findEdgesGray(cPixelBlock* d, int mx, int my) {
    forEachEdgePair(*this, d, mx, my,
                    [](const cPixelCursor& a, const cPixelCursor& r, const cPixelCursor& u,
                       const cPixelCursor& q, const cPixelCursor& t) {
                        int v = 0;
                        for (int c = 0; c < 3; ++c) v += edge(a, r, u, q, c);
                        putAll(t, uint8_t(std::min(255, v)));
                    });
}

// The emboss stores its difference term without limiting it: beyond -128..127 it wraps.
void cRGBPixelBlock::emboss(float distance, float angle, int amount, cPixelBlock* d, int mx,
                            int my) {
    const int s = scale;
    forEachEmbossPair(*this, d, distance, angle, mx, my,
                      [&](const cPixelCursor& a, const cPixelCursor& p, const cPixelCursor& t) {
                          for (int c = 0; c < 3; ++c) {
                              const int64_t diff = channel(a, c) - channel(p, c);
                              t.put<uint8_t>(c, low8(diff * amount / s / 100 + 128));
                          }
                      });
}

void cRGBPixelBlock::embossGray(float distance, float angle, int amount, cPixelBlock* d, int mx,
                                int my) {
    const int s = scale;
    forEachEmbossPair(*this, d, distance, angle, mx, my,
                      [&](const cPixelCursor& a, const cPixelCursor& p, const cPixelCursor& t) {
                          const int64_t diff = gray(a) - gray(p);
                          putAll(t, low8(diff * amount / s / 100 + 128));
                      });
}

void cRGBPixelBlock::relief(float distance, float angle, int amount, cPixelBlock* d, int mx,
                            int my) {
    const int s = scale;
    forEachEmbossPair(*this, d, distance, angle, mx, my,
                      [&](const cPixelCursor& a, const cPixelCursor& p, const cPixelCursor& t) {
                          const int64_t g = int64_t(gray(a) - gray(p)) * amount / s / 100;
                          putOffset(a, t, g);
                      });
}

void cRGBPixelBlock::spareOperation(cPixelBlock*, int, int) {
    throw new ZAN_STD::cMessageException("Operation not supported", __LINE__,
                                         "kernel\\src\\RGBPixelBlock");
}

void cRGBPixelBlock::fill(int a, int b, int c) {
    forEachActivePixel(*this, [&](const cPixelCursor& p) {
        p.put<uint8_t>(0, low8(a));
        p.put<uint8_t>(1, low8(b));
        p.put<uint8_t>(2, low8(c));
    });
}

// Two passes of means over groups of factor / step stored samples: along the rows into a
// working copy, then down its columns into the new block. Only complete groups count, so the
// new block's every stored pixel stands for a whole factor x factor square.
cPixelBlock* cRGBPixelBlock::scaleDown(uint32_t factor) {
    const int s = std::max(scale, 1);
    // A factor below the step would make groups of no samples.
    const int f = int(std::clamp<uint32_t>(factor, uint32_t(s), 1u << 16));
    std::unique_ptr<cPixelBlock> out(new cRGBPixelBlock(dataRect, activeRect, columnBytes, f, 0));
    out->lockMemory();
    std::unique_ptr<cPixelBlock> across(emptyCopy());
    across->lockMemory();
    if (out->data) std::memset(out->data, 0, size_t(out->rowBytes) * size_t(out->rows()));
    if (!hasPixels(*this) || !out->data) return out.release();
    const int g = f / s;
    // Means of `groups` groups of g pixels from `from`, `step` bytes apart, into `to`, `next`
    // bytes apart.
    auto means = [&](const uint8_t* from, ptrdiff_t step, uint8_t* to, ptrdiff_t next, int groups) {
        for (int k = 0; k < groups; ++k, to += next)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int i = 0; i < g; ++i) sum += from[(ptrdiff_t(k) * g + i) * step + c];
                to[c] = uint8_t(uint32_t(s) * sum / uint32_t(f));
            }
    };
    for (int j = 0; j < rows(); ++j)
        means(data + ptrdiff_t(j) * rowBytes, columnBytes,
              across->data + ptrdiff_t(j) * across->rowBytes, across->columnBytes, out->columns());
    for (int i = 0; i < out->columns(); ++i)
        means(across->data + ptrdiff_t(i) * across->columnBytes, across->rowBytes,
              out->data + ptrdiff_t(i) * out->columnBytes, out->rowBytes, out->rows());
    return out.release();
}
