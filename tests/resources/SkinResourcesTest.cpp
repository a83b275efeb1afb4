/*
 * Tests the bitmaps and cursors linked into the running module against what the dialogs need from
 * them. A common reader checks the bitmap header and the exact resource size and then gives access
 * to single pixels. On top of it the tests compare sizes, require matching sizes for the two looks
 * of a button, measure the brightness under dark texts, and check the transparency and hot spots
 * of cursors.
 */
#include "platform/Dib.h"
#include "platform/Module.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int u16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

// A bitmap resource read as the toolkit reads it: info header, no colour table, rows bottom-up.
struct Dib {
    platform::DibHeader header;
    // Points into the resource's own data, nothing is copied; it stays null until readDib has
    // accepted the bitmap.
    const std::uint8_t* bits = nullptr;

    int rowSize() const { return int(platform::dibRowSize(header.width, header.bitCount)); }
    // Blue, green, red (and alpha) of a pixel counted from the top.
    const std::uint8_t* pixel(int x, int y) const {
        // The last row is stored first: in a bitmap 18 high, row 0 from the top is stored row 17.
        // Nothing checks the range, so x and y must lie inside the bitmap.
        return bits + (header.height - 1 - y) * rowSize() + x * header.bitCount / 8;
    }
};

// Checks the header and the size; a description of the first fault, or "".
std::string readDib(const platform::Resource* r, std::size_t skip, int bitCount, Dib& out) {
    if (r == nullptr) return "missing";
    // skip steps over what precedes the info header: 0 bytes for a bitmap, 4 for a cursor's hot
    // spot. It must not exceed the resource's size, because the subtraction below is unsigned.
    const std::uint8_t* data = r->data + skip;
    std::size_t size = r->size - skip;
    if (!platform::readDibHeader(data, size, out.header)) return "no header";
    const platform::DibHeader& h = out.header;
    // A negative height marks a top-down bitmap, for which pixel() would count the rows wrongly.
    // Refusing it here also keeps the size calculation below to positive numbers.
    if (h.width <= 0 || h.height <= 0) return "not a bottom-up bitmap";
    if (h.bitCount != bitCount) return "bit count " + std::to_string(h.bitCount);
    if (h.compression != 0) return "compressed";
    if (h.usedColours != 0) return "colour table";
    // The size must match exactly. Rows are padded to a multiple of 4 bytes, so 50 pixels of 24
    // bits take 152 bytes rather than 150, and 18 such rows take 2736 bytes after the header.
    if (size != platform::dibHeaderSize + std::size_t(out.rowSize()) * h.height)
        return "resource size " + std::to_string(size);
    out.bits = data + platform::dibHeaderSize;
    return "";
}

const platform::Resource* find(const char* type, const char* name) {
    return platform::findResource(platform::thisModule(), type, name);
}

TEST(SkinResources, EveryBitmapTheDialogsLoadIsPresentAtItsSize) {
    // Width and height 0: the dialogs take the size from the bitmap.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {
        {"MAINSCREEN", 670, 480},
        {"PANEL_BMP", 260, 309},
        {"STANDARD_BMP", 245, 279},
        {"ADVANCED_BMP", 245, 279},
        {"INFO_BMP", 670, 62},
        {"HISTOGRAM_BITMAP", 336, 332},
        {"ABOUT_BMP", 301, 360},
        {"SETTINGS_BMP", 362, 274},
        {"LOGO_BMP", 0, 0},
        {"BASIC_UP", 50, 18},
        {"BASIC_DOWN", 50, 18},
        {"ADVANCED_UP", 90, 18},
        {"ADVANCED_DOWN", 90, 18},
        {"OK_UP", 0, 0},
        {"OK_DOWN", 0, 0},
        {"CANCEL_UP", 0, 0},
        {"CANCEL_DOWN", 0, 0},
        {"LOAD_UP", 0, 0},
        {"LOAD_DOWN", 0, 0},
        {"SAVE_UP", 0, 0},
        {"SAVE_DOWN", 0, 0},
        {"HELP_UP", 0, 0},
        {"HELP_DOWN", 0, 0},
        {"SETTINGS_UP", 101, 16},
        {"SETTINGS_DOWN", 101, 16},
        {"RESET_UP", 126, 16},
        {"RESET_DOWN", 126, 16},
        {"SHOWMOREUP_OFF", 101, 16},
        {"SHOWMOREDOWN_OFF", 101, 16},
        {"SHOWMOREUP_ON", 101, 16},
        {"SHOWMOREDOWN_ON", 101, 16},
        {"SET_UP", 15, 8},
        {"SET_DOWN", 15, 8},
        {"USE_UP", 15, 8},
        {"USE_DOWN", 15, 8},
        {"MODE_BUTTON", 46, 12},
        {"MODE_BUTTON_DOWN", 46, 12},
        {"MODE_1_BUTTON", 48, 33},
        {"MODE_1_BUTTON_DOWN", 48, 33},
        {"MODE_2_BUTTON", 48, 33},
        {"MODE_2_BUTTON_DOWN", 48, 33},
        {"MODE_3_BUTTON", 48, 33},
        {"MODE_3_BUTTON_DOWN", 48, 33},
        {"PLUS_BUTTON", 8, 12},
        {"MINUS_BUTTON", 10, 12},
        {"HISTO_UP", 14, 12},
        {"HISTO_DOWN", 14, 12},
        {"HISTO_DISABLED", 14, 12},
        {"ON_BUTTON", 20, 12},
        {"OFF_BUTTON", 20, 12},
        {"PIPETTE_UP", 17, 18},
        {"PIPETTE_DOWN", 17, 18},
        {"SETTINGS_OK_BUTTON", 31, 19},
        {"SETTINGS_OK_BUTTON_DOWN", 31, 19},
        {"SETTINGS_CANCEL_BUTTON", 64, 19},
        {"SETTINGS_CANCEL_BUTTON_DOWN", 64, 19},
        {"SETTINGS_RADIO_BUTTON", 8, 8},
        {"SETTINGS_RADIO_BUTTON_DOWN", 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dib dib;
        // Comparing the text with "" makes a failure print the reason. It also ends the whole
        // test, while a wrong size below is reported and the loop goes on.
        ASSERT_EQ(readDib(find("BITMAP", c.name), 0, 24, dib), "");
        if (c.width != 0) {
            EXPECT_EQ(dib.header.width, c.width);
            EXPECT_EQ(dib.header.height, c.height);
        }
    }
}

// These are the buttons listed with size 0 above, so only this test ties their two looks to one
// size.
TEST(SkinResources, PairedLooksShareTheirSize) {
    const char* pairs[][2] = {{"OK_UP", "OK_DOWN"},
                              {"CANCEL_UP", "CANCEL_DOWN"},
                              {"LOAD_UP", "LOAD_DOWN"},
                              {"SAVE_UP", "SAVE_DOWN"},
                              {"HELP_UP", "HELP_DOWN"}};
    for (const auto& p : pairs) {
        Dib up, down;
        ASSERT_EQ(readDib(find("BITMAP", p[0]), 0, 24, up), "");
        ASSERT_EQ(readDib(find("BITMAP", p[1]), 0, 24, down), "");
        EXPECT_EQ(up.header.width, down.header.width) << p[0];
        EXPECT_EQ(up.header.height, down.header.height) << p[0];
    }
}

// The dialogs draw black texts and sliders over these places, so the skin keeps them light.
TEST(SkinResources, PlacesOfDarkTextsAndControlsAreLight) {
    // Right and bottom are exclusive. The rectangles must stay inside their bitmaps, as pixel()
    // does not check them.
    const struct {
        const char* bitmap;
        int left, top, right, bottom;
    } cases[] = {
        {"MAINSCREEN", 272, 55, 626, 437},   // preview arrangements
        {"STANDARD_BMP", 12, 2, 226, 252},   // eight control rows
        {"ADVANCED_BMP", 17, 35, 217, 105},  // histogram
        {"ADVANCED_BMP", 17, 119, 187, 148}, // highlight zones
        {"ADVANCED_BMP", 12, 158, 226, 184}, // protect highlights
        {"ADVANCED_BMP", 17, 199, 187, 228}, // shadow zones
        {"ADVANCED_BMP", 12, 238, 226, 264}, // protect shadows
        {"INFO_BMP", 48, 4, 248, 52},        // slot names
        {"INFO_BMP", 281, 5, 581, 29},       // status lines
        {"SETTINGS_BMP", 25, 44, 345, 212},  // headings and options
        {"ABOUT_BMP", 25, 96, 225, 235},     // version to news lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitmap);
        Dib dib;
        ASSERT_EQ(readDib(find("BITMAP", c.bitmap), 0, 24, dib), "");
        int darkest = 255;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                const std::uint8_t* p = dib.pixel(x, y);
                // Brightness with weights of 1 for blue, 6 for green and 3 for red, in tenths.
                // Full yellow gives (0 + 1530 + 765) / 10 = 229 and passes, full red gives 76 and
                // fails. The minimum is kept rather than an average, so a single dark pixel is
                // enough to fail.
                darkest = std::min(darkest, (p[0] + p[1] * 6 + p[2] * 3) / 10);
            }
        EXPECT_GE(darkest, 200) << c.left << "," << c.top;
    }
}

TEST(SkinResources, CursorsAreAHotSpotAndA32BitBitmap) {
    for (const char* name : {"IDC_HAND", "IDC_PIPETTE", "IDC_PUT"}) {
        SCOPED_TRACE(name);
        const platform::Resource* r = find("CURSOR", name);
        ASSERT_NE(r, nullptr);
        // Makes sure that the 4 bytes of the hot spot exist before readDib skips them.
        ASSERT_GT(r->size, 4u);
        Dib dib;
        ASSERT_EQ(readDib(r, 4, 32, dib), "");
        // The hot spot is two signed 16-bit numbers, x before y; the cast turns 0xFFFF into -1
        // instead of 65535.
        int hotX = std::int16_t(u16(r->data)), hotY = std::int16_t(u16(r->data + 2));
        EXPECT_TRUE(hotX >= 0 && hotX < dib.header.width && hotY >= 0 && hotY < dib.header.height);
        int transparent = 0, opaque = 0;
        for (int y = 0; y < dib.header.height; ++y)
            for (int x = 0; x < dib.header.width; ++x) {
                int alpha = dib.pixel(x, y)[3];
                // Each comparison adds 0 or 1. Partly transparent pixels count in neither sum, so
                // soft edges are allowed, but a cursor needs at least one fully clear and one
                // fully solid pixel.
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaque, 0);
        // The hot spot is on the drawn shape, not beside it.
        EXPECT_GT(dib.pixel(hotX, hotY)[3], 0);
    }
}

} // namespace
