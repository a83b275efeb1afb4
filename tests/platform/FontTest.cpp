/*
 * Checks font selection, text measurement and drawing, and the UTF conversions that prepare text
 * for them. Measuring and drawing take UTF-32, so the drawing test converts its UTF-8 strings by
 * way of UTF-16. The font tests depend on the Liberation and DejaVu files being installed on the
 * machine.
 */
#include "platform/Font.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

TEST(Font, FacesMapToTheInstalledFiles) {
    struct Case {
        const char* face;
        int weight;
        const char* file;
    } const cases[] = {
        {"Arial", 400, "LiberationSans-Regular.ttf"},
        {"tahoma", 400, "LiberationSans-Regular.ttf"},
        {"Arial", 700, "LiberationSans-Bold.ttf"},
        {"Verdana", 400, "DejaVuSans.ttf"},
        {"", 700, "DejaVuSans-Bold.ttf"},
    };
    // Only the file name is compared, because the folder differs between systems. The lower-case
    // face shows that a name need not be capitalised, and the empty face still gets a font in the
    // requested weight.
    for (const Case& c : cases) {
        const FontRef font = Font::create(c.face, 12, c.weight);
        const std::string& file = font->file();
        ASSERT_FALSE(file.empty()) << "no font file installed";
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.face;
    }
}

TEST(Font, MeasurementAddsUpAndHasTheCellHeight) {
    for (const char* face : {"Arial", "Verdana"}) {
        const FontRef font = Font::create(face, 12, 400);
        const std::u32string text = U"Saturation 42.5%";
        int sum = 0;
        for (std::size_t n = 1; n <= text.size(); ++n) {
            // Every prefix must be exactly as wide as the sum of its advances, so no kerning or
            // late rounding may enter; a caller can then place a character by adding up advances.
            sum += font->advance(text[n - 1]);
            const TextSize prefix = font->measure(text.substr(0, n));
            EXPECT_EQ(prefix.width, sum) << face << " prefix " << n;
            EXPECT_EQ(prefix.height, 12);
        }
        EXPECT_EQ(font->measure(U"").width, 0);
        EXPECT_EQ(font->measure(U"").height, 12);
        EXPECT_GT(sum, 50);
    }
    EXPECT_EQ(Font::create("Arial", 20, 400)->measure(U"x").height, 20);
}

TEST(Font, GlyphsAreMonochromeAndStayInsideTheMeasuredBox) {
    const FontRef font = Font::create("Arial", 12, 400);
    const Pixel paper = makePixel(255, 255, 255), ink = makePixel(0, 0, 128);
    for (const char* utf8 :
         {"Hello", "\xCE\xA9\xD0\xB6\xC3\xA9 \xE2\x82\xAC"}) { // Omega zhe e-acute euro
        const std::u32string text = utf16ToUtf32(utf8ToUtf16(utf8));
        const TextSize size = font->measure(text);
        // Leaves a border of at least 10 pixels around the text box, so ink that strays outside it
        // lands on the surface and is seen.
        Surface s(size.width + 20, 40, paper);
        font->draw(s, 10, 10, text, ink);
        std::set<Pixel> seen;
        int inked = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const Pixel p = s.pixel(x, y);
                seen.insert(p);
                if (p != ink) continue;
                ++inked;
                EXPECT_TRUE(x >= 10 && x < 10 + size.width && y >= 10 && y < 10 + size.height)
                    << utf8 << " ink at " << x << "," << y;
            }
        // Exactly paper and ink: smoothed edges would add mixed colours, and a blank result would
        // leave one.
        EXPECT_EQ(seen.size(), 2u) << utf8;
        EXPECT_GT(inked, 20) << utf8;
    }
}

TEST(Utf, ConversionsKeepEveryCharacterAndReplaceBadBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, e-acute, euro, emoji
    const std::u16string wide = utf8ToUtf16(text);
    // The emoji takes two UTF-16 units but one UTF-32 character, so it exercises the joining of
    // surrogate pairs.
    EXPECT_EQ(wide, u"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(utf16ToUtf8(wide), text);
    EXPECT_EQ(utf16ToUtf32(wide), U"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(utf8ToUtf16("x\xC3"), u"x\uFFFD");                   // cut short
    // Each rejected byte yields its own replacement character, so two bytes give two and the
    // three-byte surrogate below gives three.
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");           // overlong
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // surrogate
    EXPECT_EQ(utf16ToUtf32(std::u16string(1, char16_t(0xD800))), U"\uFFFD");
}
