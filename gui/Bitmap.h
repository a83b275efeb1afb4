// Skin bitmaps: reference-counted device-independent bitmaps loaded from the plug-in module's
// resources, with the inverted, lighter and darker looks.
#pragma once

#include "foundation/Rect.h"
#include "platform/Dib.h"
#include "platform/DrawContext.h"

#include <cstdint>
#include <vector>

namespace GUI {

class cWindow;

class cAbstractBitmap {
public:
    virtual void retain() = 0;
    virtual void release() = 0;
    // Draws the part inside `clip` (window coordinates) of the bitmap placed at (x, y).
    virtual void drawClipped(int x, int y, const cRect& clip, cWindow* canvas) = 0;
    virtual void draw(int x, int y, cWindow* canvas) = 0;
    virtual void invert() = 0;
    virtual void lighten(int percent) = 0;
    virtual void darken(int percent) = 0;
    virtual void getSize(int& width, int& height) = 0;
    virtual ~cAbstractBitmap() = default;
};

// The size of a bitmap; none counts 0 x 0.
int widthOf(cAbstractBitmap* bitmap);
int heightOf(cAbstractBitmap* bitmap);

class cBitmap : public cAbstractBitmap {
public:
    // Loads the "BITMAP" resource of that name; variant 1 inverted, 2 lightened by 60 %,
    // 3 darkened by 60 %. A missing or damaged resource gives an empty bitmap: no pixels,
    // size 0 x 0, and drawing and looks do nothing.
    cBitmap(const char* resourceName, int variant);
    // Deleted by the release that takes the count from 1 to 0.
    void retain() override;
    void release() override;
    void drawClipped(int x, int y, const cRect& clip, cWindow* canvas) override;
    void draw(int x, int y, cWindow* canvas) override;
    void invert() override;
    void lighten(int percent) override;
    void darken(int percent) override;
    void getSize(int& width, int& height) override;
    ~cBitmap() override;

    cBitmap(const cBitmap&) = delete;
    cBitmap& operator=(const cBitmap&) = delete;

    std::vector<uint8_t> info; // header, colour table and rows
    uint8_t* bits = nullptr;
    int colorCount = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int imageSize = 0;
    int rowSize = 0;
    int headerSize = 0;
    platform::Palette palette;
    int refCount = 0;

private:
    // Leaves the bitmap empty when the data is damaged: nothing is set before every check passed.
    void load(const uint8_t* data, std::size_t size);
    void buildPalette();
    // The bytes a look changes: the colour table of a paletted bitmap, else the pixel rows.
    template <typename Change> void changeLook(Change change);
    void transfer(int x, int y, int w, int h, int srcX, int srcYFromBottom, cWindow* canvas);
};

} // namespace GUI
