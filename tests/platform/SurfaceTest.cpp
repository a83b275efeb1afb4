/*
 * Draws on small surfaces and compares the pixels with what is expected, then checks the bitmap
 * header and row size functions. Shapes are drawn in ink on white and turned by picture() into
 * rows of text, so a failure shows the drawing itself. Bitmap tests take their source from
 * makeFixture(), which packs the same six colours in any of the depths used, and look up single
 * pixels after drawDib().
 */
#include "platform/Surface.h"
#include "platform/Dib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

const Pixel white = makePixel(255, 255, 255);
const Pixel ink = makePixel(10, 20, 30);

// The surface as rows of '#' (ink) and '.' (anything else).
std::string picture(const Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) out += s.pixel(x, y) == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

} // namespace

TEST(Surface, FillsAndLinesLeaveOutTheRightBottomAndEndPoint) {
    Surface s(6, 4, white);
    // The right and bottom edges are left out: from 1 to 3 fills columns 1 and 2 of rows 1 and 2.
    s.fillRect(Rect{1, 1, 3, 3}, ink);
    EXPECT_EQ(picture(s), "......\n"
                          ".##...\n"
                          ".##...\n"
                          "......\n");
    Surface lines(6, 4, white);
    // The end point is left out, so direction matters. This line covers x 0 to 4, the next one y
    // 3, 2 and 1, and the corner (5, 0), the end of both, stays white. The slanted line draws (0,
    // 1) and (1, 2).
    lines.drawLine(0, 0, 5, 0, ink);
    lines.drawLine(5, 3, 5, 0, ink);
    lines.drawLine(0, 1, 2, 3, ink);
    lines.drawLine(3, 3, 3, 3, ink); // zero length: nothing
    EXPECT_EQ(picture(lines), "#####.\n"
                              "#....#\n"
                              ".#...#\n"
                              ".....#\n");
}

TEST(Surface, DrawingOutsideIsClipped) {
    Surface s(4, 3, white);
    s.fillRect(Rect{-10, -10, 2, 1}, ink);
    s.drawLine(-5, 2, 100, 2, ink);
    // One column past the right edge. Without a check of x, offset 0 * 4 + 4 would be the first
    // pixel of the next row.
    s.setPixel(4, 0, ink);
    s.setPixel(-1, 0, ink);
    EXPECT_EQ(picture(s), "##..\n"
                          "....\n"
                          "####\n");
    // Reading outside the surface gives 0 rather than failing.
    EXPECT_EQ(s.pixel(9, 9), 0u);
}

TEST(Surface, PolygonsFillPixelCentresByTheNonzeroRule) {
    Surface square(5, 5, white);
    // A pixel is filled when its centre is inside: centres 1.5, 2.5 and 3.5 lie between x 1 and 4,
    // and 1.5 and 2.5 between y 1 and 3, which gives three by two pixels.
    const Point box[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    square.fillPolygon(box, 4, ink);
    EXPECT_EQ(picture(square), ".....\n"
                               ".###.\n"
                               ".###.\n"
                               ".....\n"
                               ".....\n");
    // The same square wound twice: even-odd would leave it empty, nonzero fills it.
    Surface twice(5, 5, white);
    const Point loop[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}, {4, 1}, {4, 3}, {1, 3}};
    twice.fillPolygon(loop, 8, ink);
    EXPECT_EQ(picture(twice), picture(square));
}

namespace {

// A 3 x 2 bitmap whose pixels are, top row first: A B C / D E F with distinct colours, stored
// in the given depth.
struct Fixture {
    std::vector<uint8_t> table;
    std::vector<uint8_t> bits;
    DibImage image;
};

const Pixel colours[6] = {makePixel(200, 0, 0),   makePixel(0, 200, 0),   makePixel(0, 0, 200),
                          makePixel(200, 200, 0), makePixel(0, 200, 200), makePixel(90, 90, 90)};

Fixture makeFixture(int bits, bool topDown = false) {
    Fixture f;
    const int width = 3, height = 2;
    // Rows are padded to a multiple of four bytes: three pixels of 24 bits take 9 bytes and are
    // stored in 12.
    const int rowSize = int(dibRowSize(width, bits));
    f.bits.assign(std::size_t(rowSize) * height, 0);
    if (bits <= 8) {
        // Each table entry takes four bytes: blue, green, red and a zero.
        for (Pixel p : colours) {
            f.table.push_back(uint8_t(blueOf(p)));
            f.table.push_back(uint8_t(greenOf(p)));
            f.table.push_back(uint8_t(redOf(p)));
            f.table.push_back(0);
        }
    }
    for (int y = 0; y < height; ++y) {
        // Bitmaps are stored bottom row first unless topDown is set, so picture row 0 goes to
        // stored row 1.
        const int stored = topDown ? y : height - 1 - y;
        uint8_t* row = f.bits.data() + stored * rowSize;
        for (int x = 0; x < width; ++x) {
            const int index = y * width + x;
            const Pixel p = colours[index];
            switch (bits) {
            case 1: // two colours only: index parity
                // The leftmost pixel is the highest bit. Indices 0, 1, 2 give bits 0, 1, 0, which
                // is 0x40; indices 3, 4, 5 give 1, 0, 1, which is 0xA0.
                row[0] |= uint8_t((index & 1) << (7 - x));
                break;
            case 4:
                // Two pixels share a byte, the left one in the high half: indices 3, 4, 5 become
                // 0x34 and 0x50.
                row[x / 2] |= uint8_t(index << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = uint8_t(index);
                break;
            default: {
                const int bytes = bits / 8;
                row[bytes * x] = uint8_t(blueOf(p));
                row[bytes * x + 1] = uint8_t(greenOf(p));
                row[bytes * x + 2] = uint8_t(redOf(p));
            }
            }
        }
    }
    f.image.header.width = width;
    // A negative height marks rows stored from the top down.
    f.image.header.height = topDown ? -height : height;
    f.image.header.bitCount = uint16_t(bits);
    f.image.colourTable = f.table.empty() ? nullptr : f.table.data();
    f.image.colourCount = int(f.table.size() / 4);
    f.image.bits = f.bits.data();
    return f;
}

} // namespace

TEST(Surface, DibTransferOfEveryDepth) {
    for (int bits : {1, 4, 8, 24, 32}) {
        Fixture f = makeFixture(bits);
        Surface s(5, 4, white);
        s.drawDib(1, 1, 3, 2, 0, 0, f.image);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const int index = y * 3 + x;
                // One bit can name just two colours, so the fixture stored the parity of the index
                // and entries 0 and 1 are expected.
                const Pixel expected = bits == 1 ? colours[index & 1] : colours[index];
                EXPECT_EQ(s.pixel(1 + x, 1 + y), expected) << bits << " bits at " << x << "," << y;
            }
        EXPECT_EQ(s.pixel(0, 0), white);
        EXPECT_EQ(s.pixel(4, 3), white);
    }
    Fixture topDown = makeFixture(24, true);
    Surface s(3, 2, white);
    s.drawDib(0, 0, 3, 2, 0, 0, topDown.image);
    EXPECT_EQ(s.pixel(0, 0), colours[0]);
    EXPECT_EQ(s.pixel(2, 1), colours[5]);
}

TEST(Surface, DibTransferIsClippedToSourceAndDestination) {
    Fixture f = makeFixture(24);
    struct Case {
        const char* name;
        // srcYFromBottom counts source rows upwards from the bottom one, which lands on the last
        // row of the target area. Asking for 5 x 3 from the 3 x 2 bitmap therefore puts D E F on
        // row 2 and A B C on row 1, and leaves row 0 white.
        int x, y, width, height, srcX, srcYFromBottom;
        std::vector<std::pair<Point, Pixel>> probes;
    };
    const Case cases[] = {
        // Only the bottom row (D E F), from the second column: E F at (0, 0).
        {"part of the source", 0, 0, 2, 1, 1, 0, {{{0, 0}, colours[4]}, {{1, 0}, colours[5]}}},
        // Asking for more than the bitmap has: only its pixels land, the rest stays.
        {"beyond the source",
         0,
         0,
         5,
         3,
         0,
         0,
         {{{0, 1}, colours[0]}, {{2, 2}, colours[5]}, {{3, 1}, white}, {{0, 0}, white}}},
        // Left and top edges off the surface.
        {"before the surface", -1, -1, 3, 2, 0, 0, {{{0, 0}, colours[4]}, {{1, 0}, colours[5]}}},
        // A source column before the bitmap is skipped, not wrapped.
        {"negative source column",
         0,
         0,
         2,
         2,
         -1,
         0,
         {{{0, 0}, white}, {{1, 0}, colours[0]}, {{1, 1}, colours[3]}}},
    };
    for (const Case& c : cases) {
        Surface s(5, 4, white);
        s.drawDib(c.x, c.y, c.width, c.height, c.srcX, c.srcYFromBottom, f.image);
        for (const auto& [at, expected] : c.probes)
            EXPECT_EQ(s.pixel(at.x, at.y), expected) << c.name << " at " << at.x << "," << at.y;
    }
}

TEST(Surface, UnsupportedDibsDrawNothing) {
    Fixture f = makeFixture(24);
    Surface s(3, 2, white);
    f.image.header.compression = 1;
    s.drawDib(0, 0, 3, 2, 0, 0, f.image);
    f.image.header.compression = 0;
    f.image.header.bitCount = 16;
    s.drawDib(0, 0, 3, 2, 0, 0, f.image);
    Fixture indexed = makeFixture(8);
    indexed.image.colourCount = 2; // indices beyond the table draw black
    s.drawDib(0, 0, 3, 2, 0, 0, indexed.image);
    // Index 1 is the last one a table of two colours can answer.
    EXPECT_EQ(s.pixel(1, 0), colours[1]);
    EXPECT_EQ(s.pixel(2, 0), 0u);
}

TEST(Dib, HeaderRoundTripAndRowSizes) {
    DibHeader h;
    h.width = 13;
    h.height = -7;
    h.bitCount = 4;
    h.usedColours = 9;
    const std::vector<uint8_t> bytes = writeDibHeader(h);
    DibHeader back;
    ASSERT_TRUE(readDibHeader(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.width, 13);
    EXPECT_EQ(back.height, -7);
    EXPECT_EQ(back.bitCount, 4);
    EXPECT_EQ(back.usedColours, 9u);
    // The header takes 40 bytes, so 39 is one too few and must be refused.
    EXPECT_FALSE(readDibHeader(bytes.data(), 39, back));
    // Bits are rounded up to whole groups of 32: 13 * 4 = 52 bits need 8 bytes, 13 bits need 4,
    // and 3 * 24 = 72 bits need 12. A negative width gives 0.
    EXPECT_EQ(dibRowSize(13, 4), 8);
    EXPECT_EQ(dibRowSize(13, 1), 4);
    EXPECT_EQ(dibRowSize(3, 24), 12);
    EXPECT_EQ(dibRowSize(-1, 24), 0);
}
