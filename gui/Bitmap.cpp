/*
 * Loads a bitmap resource into one private buffer and draws or recolours it from there. Header,
 * colour table and pixel rows lie back to back in info; bits points into that buffer, and palette
 * is a copy of its colour table that has to be rebuilt whenever the table changes. A failed load
 * leaves bits null, which both drawing and recolouring test first.
 */
#include "gui/Bitmap.h"

#include "foundation/ModuleHandle.h"
#include "gui/Window.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>

namespace GUI {

namespace {
// Sides beyond this are taken for damage rather than art.
constexpr int64_t maxSide = 16384;

// v + f (255 - v) or v - f v, f = percent * 0.01 in single precision; truncated, 0..255.
uint8_t scaled(uint8_t v, int percent, bool lighter) {
    // For v = 101 and 60 percent, lighter gives 101 + 0.6 * 154 = 193.4, stored as 193; darker
    // gives 101 - 60.6 = 40.4, stored as 40.
    const float f = float(percent) * 0.01f;
    const float r = lighter ? float(v) + f * float(255 - v) : float(v) - f * float(v);
    return uint8_t(std::clamp(int(r), 0, 255));
}
} // namespace

int widthOf(cAbstractBitmap* bitmap) {
    int w = 0, h = 0;
    if (bitmap != nullptr) bitmap->getSize(w, h);
    return w;
}

int heightOf(cAbstractBitmap* bitmap) {
    int w = 0, h = 0;
    if (bitmap != nullptr) bitmap->getSize(w, h);
    return h;
}

cBitmap::cBitmap(const char* resourceName, int variant) {
    const platform::Resource* resource =
        platform::findResource(getModuleHandle(), "BITMAP", resourceName);
    if (resource != nullptr) load(resource->data, resource->size);
    if (bits == nullptr) return;
    if (variant == 1)
        invert();
    else if (variant == 2)
        lighten(60);
    else if (variant == 3)
        darken(60);
}

cBitmap::~cBitmap() = default;

void cBitmap::load(const uint8_t* data, std::size_t size) {
    platform::DibHeader header;
    if (!platform::readDibHeader(data, size, header)) return;
    // The first field is the header's own size, low byte first. Only this one size is accepted,
    // because the colour table is later looked up directly behind it.
    if (data[0] != platform::dibHeaderSize || data[1] || data[2] || data[3]) return;
    // Widening before taking the absolute value keeps the most negative 32-bit side from
    // overflowing. The sign of the height is dropped only here; the header copied into info keeps
    // it for drawing.
    const int64_t w = std::llabs(int64_t(header.width)), h = std::llabs(int64_t(header.height));
    const int bpp = header.bitCount;
    if (w > maxSide || h > maxSide) return;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return;
    int64_t colours = header.usedColours;
    // By the DIB format a count of 0 stands for the full table of a paletted depth.
    if (colours == 0) colours = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
    if (colours > 256) return;
    const int64_t row = platform::dibRowSize(w, bpp);
    const int64_t image = row * h;
    const int64_t head = int64_t(platform::dibHeaderSize) + 4 * colours;
    // The side limit bounds the image at 16384 rows of about 65536 bytes, 1 GiB, so the sizes fit
    // the int fields below. Bytes behind the image are accepted but not copied.
    if (head + image > int64_t(size)) return;

    width = int(w);
    height = int(h);
    bitCount = bpp;
    colorCount = int(colours);
    rowSize = int(row);
    imageSize = int(image);
    headerSize = int(head);
    info.assign(data, data + head + image);
    // This points into the vector's storage, so info must not be resized or reassigned without
    // setting bits again.
    bits = info.data() + headerSize;
    buildPalette();
}

void cBitmap::buildPalette() {
    palette.entries.clear();
    for (int i = 0; i < colorCount; ++i) {
        const uint8_t* e = info.data() + platform::dibHeaderSize + 4 * i;
        // DIB colour tables store blue, green, red, so the bytes are swapped round here.
        palette.entries.push_back(platform::PaletteEntry{e[2], e[1], e[0], 0});
    }
}

void cBitmap::retain() {
    ++refCount;
}

void cBitmap::release() {
    // A count that goes from 0 to -1 deletes nothing, so a holder has to retain before it
    // releases.
    if (--refCount == 0) delete this;
}

void cBitmap::transfer(int x, int y, int w, int h, int srcX, int srcYFromBottom, cWindow* canvas) {
    platform::DrawContext* dc = canvas != nullptr ? canvas->getDC() : nullptr;
    if (bits == nullptr || dc == nullptr) return;
    platform::DibImage image;
    platform::readDibHeader(info.data(), info.size(), image.header);
    image.colourTable = info.data() + platform::dibHeaderSize;
    image.colourCount = colorCount;
    image.bits = bits;
    const platform::Palette* previous = dc->selectPalette(&palette);
    dc->realizePalette();
    dc->drawDib(x, y, w, h, srcX, srcYFromBottom, image);
    // The context belongs to the canvas, so its earlier palette is put back for whatever is drawn
    // next.
    dc->selectPalette(previous);
}

void cBitmap::draw(int x, int y, cWindow* canvas) {
    transfer(x, y, width, height, 0, 0, canvas);
}

void cBitmap::drawClipped(int x, int y, const cRect& clip, cWindow* canvas) {
    // Only the part of the clip that the bitmap covers: nothing is read outside it.
    const cRect c = clip.intersect(cRect(x, x + width, y, y + height));
    if (c.isEmpty()) return;
    // The source row counts from the bottom edge. A bitmap 100 high at y = 10, clipped at bottom
    // 60, gives 100 + 10 - 60 = 50: the lowest 50 rows are skipped.
    transfer(c.left, c.top, c.right - c.left, c.bottom - c.top, c.left - x, height + y - c.bottom,
             canvas);
}

template <typename Change> void cBitmap::changeLook(Change change) {
    if (bits == nullptr) return;
    if (colorCount > 0 && bitCount <= 8) {
        // Paletted: the pixels are indices; the colours live in the table.
        uint8_t* table = info.data() + platform::dibHeaderSize;
        // Entries are 4 bytes apart; the fourth byte is no colour and stays as it is.
        for (int i = 0; i < colorCount; ++i)
            for (int c = 0; c < 3; ++c) table[4 * i + c] = change(table[4 * i + c]);
        buildPalette();
        return;
    }
    for (int i = 0; i < imageSize; ++i) bits[i] = change(bits[i]);
}

void cBitmap::invert() {
    changeLook([](uint8_t v) { return uint8_t(255 - v); });
}

void cBitmap::lighten(int percent) {
    changeLook([percent](uint8_t v) { return scaled(v, percent, true); });
}

void cBitmap::darken(int percent) {
    changeLook([percent](uint8_t v) { return scaled(v, percent, false); });
}

void cBitmap::getSize(int& w, int& h) {
    w = width;
    h = height;
}

} // namespace GUI
