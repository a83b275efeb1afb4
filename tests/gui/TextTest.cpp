/*
 * Checks how labels format, cut, wrap, place and repaint their text, and how an integer field
 * turns keystrokes into a scaled, range-checked value. Setting a text clears its layout;
 * updateSize() or invalidate() makes it again, which needs an open window for measuring. The exact
 * layouts are checked under a root area whose window gives every character the same size. The
 * field tests go from evFocusGained through evChar, some on to evFocusLost: a fresh entry begins,
 * keys change it, and the loss of focus commits or restores. One test draws in a dialog and reads
 * the pixels back.
 */
#include "GuiTest.h"

#include "gui/FilterIntEdit.h"
#include "gui/FilterText.h"
#include "gui/GUIValue.h"
#include "gui/IntAction.h"
#include "gui/Ledge.h"
#include "platform/Script.h"
#include "platform/Surface.h"

#include <cstring>
#include <functional>
#include <string>

using namespace GUI;

namespace {

// Every character is 7 pixels wide and 12 high, whatever its bytes: layouts are exact.
struct MeasuringWindow : RecordingWindow {
    static constexpr int advance = 7;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
    // character: e-acute is C3 A9, the A9 is left out, and the width is 7. The height is 12 for an
    // empty text too.
    void measureText(const char* text, cFont*, int& width, int& height) override {
        int characters = 0;
        for (const char* at = text; *at != '\0'; ++at)
            characters += (static_cast<unsigned char>(*at) & 0xC0) != 0x80;
        width = characters * advance;
        height = 12;
    }
};

// A text inside a root area that has the measuring window.
struct TextFixture {
    TextFixture() { root.setWindow(&window); }
    // Puts the text under the root, which deletes it later, and hands it back for checking.
    // Through the root the text reaches the measuring window.
    cFilterText* add(cFilterText* text) {
        root.addChild(text);
        return text;
    }
    // Declared before the root, so it outlives the root and the texts under it.
    MeasuringWindow window;
    cGUIArea root{0, 0, 400, 300};
};

// The flags decide what the 10 means: with 5 it is the text's left edge, with 6 its right edge.
cFilterText* makeText(int maxWidth, int maxHeight, const char* text, int flags = 5) {
    return new cFilterText(10, 20, maxWidth, maxHeight, text, "Arial", 12, 1, flags);
}

// Records every value the edit field reports.
struct Recorder : cIntAction {
    void setValue(int v) override { values.push_back(v); }
    std::vector<int> values;
};

// Sends each key as an evChar whose data points to an int, not to a char.
void typeInto(cGUIObject& field, const std::string& keys) {
    for (char c : keys) {
        int code = c == '\b' ? 8 : c;
        field.handleEvent(0, 0, &code, evChar);
    }
}

} // namespace

// A format that begins with a percent sign is looked at in its characters 1, 3, 5 and so on, and
// each i, f or s found there takes the next argument. In "%.1f%s" the point at 1 takes nothing,
// the f at 3 takes the number and the s at 5 the text.
TEST(FilterText, FormatsReadConversionLettersAtOddPositions) {
    struct Case {
        const char* name;
        std::function<void(cFilterText&)> set;
        std::string expected;
    };
    // Longer than the 2047 bytes a text can hold. One of the lambdas refers to it, so it has to
    // live as long as the table.
    const std::string huge(3000, 'x');
    const Case cases[] = {
        {"string int string", [](cFilterText& t) { t.setText("%s%i%s", "a", 5, "b"); }, "a5b"},
        {"one decimal", [](cFilterText& t) { t.setText("%.1f%s", 3.14159, " cm"); }, "3.1 cm"},
        {"double widened", [](cFilterText& t) { t.setText("%f", 5.0); }, "5.0"},
        {"unknown letter takes nothing", [](cFilterText& t) { t.setText("%i%x%s", 7, "u"); }, "7u"},
        {"no leading percent is literal", [](cFilterText& t) { t.setText("100%s done"); },
         "100%s done"},
        {"an outside text with percents", [](cFilterText& t) { t.setText("%s", "%s%i%f"); },
         "%s%i%f"},
        {"a null string", [](cFilterText& t) { t.setText("%s", static_cast<char*>(nullptr)); }, ""},
        {"cut at 2047 bytes", [&](cFilterText& t) { t.setText("%s%s", huge.c_str(), "y"); },
         std::string(2047, 'x')},
        {"a literal too long leaves the text",
         [&](cFilterText& t) { t.setText(std::string(2048, 'z').c_str()); }, "before"},
    };
    for (const Case& c : cases) {
        cFilterText text(0, 0, 100, 12, "before", "Arial", 12, 1, 5);
        // Set by hand so that the last check can show setText() clearing it, even in the case
        // where the text itself stays as it was.
        text.laidOut = true;
        c.set(text);
        EXPECT_EQ(text.getText(), c.expected) << c.name;
        EXPECT_FALSE(text.laidOut) << c.name;
    }
}

// A cut at exactly 2047 bytes would leave the lead byte C3 without its A9. Both ways into the
// buffer, setText() and the constructor, have to drop the whole character and keep 2046 bytes.
TEST(FilterText, CutsNeverSplitACharacter) {
    // 2046 bytes, then a two-byte character that would end one byte past the limit.
    const std::string text = std::string(2046, 'a') + "\xC3\xA9";
    cFilterText viaFormat(0, 0, 100, 12, "", "Arial", 12, 1, 5);
    viaFormat.setText("%s", text.c_str());
    EXPECT_EQ(std::string(viaFormat.getText()), std::string(2046, 'a'));
    cFilterText viaConstructor(0, 0, 100, 12, text.c_str(), "Arial", 12, 1, 5);
    EXPECT_EQ(std::string(viaConstructor.getText()), std::string(2046, 'a'));
}

// The width is that of the widest line and the height is 12 a line. Lines are added while the
// height so far is below maxHeight. With 20, one line makes 12, which is below it, so a second is
// added and the result is 24; with 24 it stops there as well; with 25, 24 is still below it and a
// third line makes 36.
TEST(FilterText, LayoutWrapsByCharacterAndCutsAtTheHeight) {
    struct Case {
        const char* text;
        int maxWidth, maxHeight;
        std::string laidOut;
        int width, height;
    };
    const Case cases[] = {
        {"abcdef", 42, 100, "abcdef\n", 42, 12},     // exactly maxWidth: one line
        {"abcdefg", 42, 100, "abcdef\ng\n", 42, 24}, // one more character wraps
        {"ab\ncd", 100, 100, "ab\ncd\n", 14, 24},    // line feeds end lines
        {"ab\n", 100, 100, "ab\n", 14, 12},          // a final line feed adds nothing
        {"a\n\nb", 100, 100, "a\n\nb\n", 7, 36},     // an empty line keeps its height
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 14, 100, "\xC3\xA9\xC3\xA9\n\xC3\xA9\n", 14, 24},
        {"abc", 3, 100, "a\nb\nc\n", 7, 36},      // at least one character a line
        {"a\nb\nc\nd", 100, 24, "a\nb\n", 7, 24}, // the line reaching the height
        {"a\nb\nc\nd", 100, 20, "a\nb\n", 7, 24}, // is still added
        {"a\nb\nc\nd", 100, 25, "a\nb\nc\n", 7, 36},
        {"", 100, 100, "", 0, 0},
    };
    for (const Case& c : cases) {
        TextFixture fixture;
        cFilterText* text = fixture.add(makeText(c.maxWidth, c.maxHeight, c.text));
        text->updateSize();
        EXPECT_TRUE(text->laidOut) << c.text;
        EXPECT_EQ(text->laidOutText, c.laidOut) << c.text;
        EXPECT_EQ(text->width, c.width) << c.text;
        EXPECT_EQ(text->height, c.height) << c.text;
    }
}

TEST(FilterText, TheLaidOutTextNeverOutgrowsItsBuffer) {
    // One character a line doubles the bytes: 2047 characters would need 4094.
    TextFixture fixture;
    // The height limit of 1 << 20 is far above 2047 * 12 = 24564, so it cuts nothing here and the
    // buffer is the limit that acts.
    cFilterText* text = fixture.add(makeText(3, 1 << 20, std::string(2047, 'x').c_str()));
    text->updateSize();
    const std::size_t length = std::strlen(text->laidOutText);
    EXPECT_LE(length, cFilterText::bufferSize - 1);
    // An even length that ends in a line feed means that whole lines were kept, each one x and its
    // line feed. The height has to count the lines kept, not those the text would have needed.
    EXPECT_EQ(length % 2, 0u);
    EXPECT_EQ(text->laidOutText[length - 1], '\n');
    EXPECT_EQ(text->height, int(length / 2) * 12);
}

// With nothing to measure by, updateSize() must leave laidOut false and the width at its maximum
// of 100. Marking the text as laid out now would make a guessed size look final.
TEST(FilterText, WithoutAnOpenWindowTheTextWaitsForItsLayout) {
    cGUIArea root(0, 0, 100, 100);
    // Constructed but not opened, so it has no platform window behind it.
    cWindow closed(&root, nullptr);
    root.setWindow(&closed);
    cFilterText* text = makeText(100, 12, "abc");
    root.addChild(text);
    text->updateSize();
    EXPECT_FALSE(text->laidOut);
    EXPECT_EQ(text->width, 100);
}

TEST(FilterText, ARightAnchoredTextKeepsItsRightEdgeAndRepaintsBothPlaces) {
    TextFixture fixture;
    cFilterText* text = fixture.add(makeText(200, 12, "abc", 6));
    text->updateSize();
    // Three characters are 21 wide and the anchor 10 is the right edge, so x is -11.
    EXPECT_EQ(text->x, 10 - 21);
    EXPECT_EQ(text->y, 20);

    text->setText("%s", "abcdefgh");
    // setText() has just cleared the layout; this call makes the new one first and then repaints,
    // so no updateSize() is needed in between.
    text->invalidate(false);
    EXPECT_EQ(text->x + text->width, 10);
    EXPECT_EQ(text->width, 56);
    // The union of the old and new bounds, one pixel more to the left.
    ASSERT_EQ(fixture.window.invalidated.size(), 1u);
    // The new bounds run from 10 - 56 = -46 to 10 and contain the old ones, -11 to 10, so the
    // union is as wide as the new text. It arrives as one rectangle, not as one for each place.
    EXPECT_EQ(fixture.window.invalidated[0], cRect(10 - 56 - 1, 10, 20, 32));

    // A left-anchored one stays at its anchor.
    cFilterText* left = fixture.add(makeText(200, 12, "abc", 5));
    left->updateSize();
    left->setText("%s", "abcdefgh");
    left->invalidate(false);
    EXPECT_EQ(left->x, 10);

    // Hidden and not forced: laid out, but nothing is repainted.
    fixture.window.invalidated.clear();
    left->hide();
    left->setText("%s", "a");
    left->invalidate(false);
    EXPECT_TRUE(left->laidOut);
    EXPECT_TRUE(fixture.window.invalidated.empty());
}

// The real font decides the widths here, so the horizontal checks start from opaque->x instead of
// fixed numbers.
TEST_F(GuiTest, TextIsDrawnLineByLineInItsColours) {
    HostWindow host;
    cGUIArea root(0, 0, 200, 100);
    // Opaque, right-anchored at 150, two lines by a line feed.
    auto* opaque = new cFilterText(150, 10, 120, 40, "Wide line\nab", "Arial", 12, 1, 6);
    opaque->setTextColor(255, 0, 0);
    root.addChild(opaque);
    auto* ledge = new cLedge(20, 70, 40, 6, 0, 0, 255);
    root.addChild(ledge);
    cDialogModalWindow dialog(&root, &host.window);
    platform::Script script;
    script.then([&] {
        // The dialog has its window and surface while open() is running, so the checks are made
        // from inside the script.
        const platform::Surface& surface = *platform::windowSurface(dialog.hwnd);
        ASSERT_TRUE(opaque->laidOut);
        EXPECT_EQ(opaque->x + opaque->width, 150);
        EXPECT_EQ(opaque->height, 24);
        const platform::Pixel red = platform::makePixel(255, 0, 0);
        const platform::Pixel white = platform::makePixel(255, 255, 255);
        // Both lines start at the left edge; the second one is short, and its cell is white.
        const auto inkIn = [&](int x0, int x1, int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) n += surface.pixel(x, y) == red;
            return n;
        };
        // Rows 10 to 21 hold the first line and 22 to 33 the second. The flag 6 anchors the box at
        // its right edge, yet the lines inside it start at the left.
        EXPECT_GT(inkIn(opaque->x, opaque->x + 10, 10, 22), 0);
        EXPECT_GT(inkIn(opaque->x, opaque->x + 10, 22, 34), 0);
        // The two letters of the second line end before column 20 of the text; aligned to the
        // right, they would leave ink here.
        EXPECT_EQ(inkIn(opaque->x + 20, 150, 22, 34), 0);
        EXPECT_EQ(surface.pixel(148, 32), white);
        EXPECT_EQ(inkIn(0, opaque->x, 0, 100) + inkIn(150, 200, 0, 100), 0);
        // The ledge: sides at x 20 and 60 over rows 70..75, the bottom on row 76.
        const platform::Pixel blue = platform::makePixel(0, 0, 255);
        // 20 + 40 = 60 gives the right side and 70 + 6 = 76 the bottom row. The inside stays
        // unpainted, and the bottom line stops before column 60.
        EXPECT_EQ(surface.pixel(20, 70), blue);
        EXPECT_EQ(surface.pixel(60, 75), blue);
        EXPECT_EQ(surface.pixel(40, 76), blue);
        EXPECT_NE(surface.pixel(40, 73), blue);
        EXPECT_NE(surface.pixel(60, 76), blue);
        dialog.close();
    });
    dialog.open();
}

TEST(GUIIntValue, TypingFollowsTheIntegerAndDecimalParts) {
    struct Case {
        const char* name;
        int scale, minimum, maximum, start;
        std::string keys; // '\b' is backspace
        int value;
        std::string shown;
    };
    // In "3.07" with two backspaces and a 4, the first backspace removes the 7 and the second the
    // 0 together with the point, so the 4 extends the integer part to 34, stored as 3400. In
    // "1009" the 9 would make 1009 * 10 = 10090, above 1000, and is refused. In "1.23" a scale of
    // 10 has room for one decimal, so the 3 is dropped.
    const Case cases[] = {
        {"decimals", 10, 0, 1000, 0, "42.5", 425, "42.5"},
        {"backspace drops the decimal", 10, 0, 1000, 0, "42.5\b", 420, "42"},
        {"then a digit", 10, 0, 1000, 0, "42.5\b\b", 40, "4"},
        {"the point stays until the decimals go", 100, 0, 10000, 0, "3.07\b", 300, "3"},
        {"then it goes too", 100, 0, 10000, 0, "3.07\b\b4", 3400, "34"},
        {"a digit beyond the range is refused", 10, 0, 1000, 0, "1009", 1000, "100"},
        {"nine point five", 10, 0, 95, 0, "9.5", 95, "9.5"},
        {"all decimals typed", 10, 0, 1000, 0, "1.23", 12, "1.2"},
        {"two decimals", 100, 0, 10000, 0, "3.07", 307, "3.1"},
        {"plain integer", 0, -100, 100, 0, "42", 42, "42"},
        {"plain backspace", 0, -100, 100, 0, "42\b", 4, "4"},
        {"negation is not range tested", 0, 0, 100, 0, "42-", -42, "-42"},
        {"other characters change nothing", 0, 0, 100, 0, "4A .,2", 42, "42"},
    };
    for (const Case& c : cases) {
        cFilterIntEdit edit(0, 0, 100, 12, c.start, c.minimum, c.maximum, nullptr, "Arial", 1, "",
                            6, c.scale);
        // Begins a fresh entry, in which the first digit replaces the start value instead of
        // extending it.
        edit.handleEvent(0, 0, nullptr, evFocusGained);
        typeInto(edit, c.keys);
        EXPECT_EQ(edit.getValue().value, c.value) << c.name;
        EXPECT_EQ(edit.getText(), c.shown) << c.name;
    }
}

TEST(GUIIntValue, SetValueKeepsTheRangeAndPlacesTheCursor) {
    // A plain integer has scale 0: setting it must not divide by the cursor.
    cGUIIntValue plain(5, 0, 100, nullptr, nullptr, " %", 0);
    plain.setValue(37);
    EXPECT_EQ(plain.value, 37);
    EXPECT_EQ(plain.cursor, 0);
    // A value out of range is refused and the old one stays; it is not moved to the nearest end as
    // the slider does.
    plain.setValue(101);
    EXPECT_EQ(plain.value, 37);

    cGUIIntValue decimal(0, -1000, 1000, nullptr, nullptr, "", 100);
    // The cursor is the place value of the last decimal in use, with the scale as its upper limit.
    // 310 is 3.1, whose last digit counts 10; -315 needs the hundredths and gives 1; 300 and 0
    // have no decimals and give 100.
    for (const auto& [v, cursor] : {std::pair{300, 100}, {310, 10}, {-315, 1}, {0, 100}}) {
        decimal.setValue(v);
        EXPECT_EQ(decimal.committed, v);
        EXPECT_EQ(decimal.cursor, cursor) << v;
    }
    // Units are kept to 255 bytes.
    cGUIIntValue longUnits(0, 0, 1, nullptr, nullptr, std::string(300, 'u').c_str(), 0);
    EXPECT_EQ(longUnits.units.size(), 255u);
}

TEST(FilterIntEdit, EveryKeyIsReportedAndAFreshEntryReplacesTheValue) {
    auto* recorder = new Recorder();
    // The test's own hold, so that the recorded values can be read to the end; it is given back in
    // the last line.
    recorder->retain();
    cFilterIntEdit edit(0, 0, 100, 12, 30, 0, 100, recorder, "Arial", 1, " %", 6, 0);
    EXPECT_EQ(edit.getText(), std::string("30 %"));
    EXPECT_TRUE(edit.isTransparent());

    EXPECT_EQ(edit.handleEvent(0, 0, nullptr, evFocusGained), resultStop);
    EXPECT_FALSE(edit.isTransparent());
    EXPECT_EQ(edit.textColor[0], 255); // inverted while entering
    typeInto(edit, "7");
    typeInto(edit, "0"); // 70
    typeInto(edit, "5"); // 705 is refused, and still reported
    // 7 replaces the 30, 0 makes 70, and 705 exceeds 100, so 70 stays. The action gets the value
    // as it stands after the key, changed or not.
    EXPECT_EQ(recorder->values, (std::vector<int>{7, 70, 70}));
    EXPECT_EQ(edit.getText(), std::string("70 %"));

    // Enter on a fresh entry keeps the shown value.
    edit.handleEvent(0, 0, nullptr, evFocusLost);
    edit.handleEvent(0, 0, nullptr, evFocusGained);
    int enter = 13;
    // Without Enter the entry would still be fresh, and the 1 typed next would replace the 70 with
    // a valid 1. Enter ends that state, so the digit extends the 70.
    edit.handleEvent(0, 0, &enter, evChar);
    typeInto(edit, "1"); // continues the 70: 701 is refused
    EXPECT_EQ(edit.getValue().value, 70);
    EXPECT_EQ(edit.getText(), std::string("70 %"));
    recorder->release();
}

TEST(FilterIntEdit, LosingTheFocusRestoresTheCommittedValueAndReportsIt) {
    auto* recorder = new Recorder();
    recorder->retain();
    cFilterIntEdit edit(0, 0, 100, 12, 42, 0, 100, recorder, "Arial", 1, "", 6, 0);
    edit.handleEvent(0, 0, nullptr, evFocusGained);
    int enter = 13; // keeps the shown value, so that the minus negates it
    edit.handleEvent(0, 0, &enter, evChar);
    // Negation is not tested against the range, which is how the field comes to hold -42 although
    // 0 to 100 is allowed.
    typeInto(edit, "-");
    EXPECT_EQ(edit.getText(), std::string("-42"));
    recorder->values.clear();
    // -42 cannot be committed, so 42 comes back. The action was told -42 when the minus was typed
    // and has to be told 42 as well, or whatever it sets would keep the rejected value.
    EXPECT_EQ(edit.handleEvent(0, 0, nullptr, evFocusLost), 1);
    EXPECT_EQ(edit.getValue().value, 42);
    EXPECT_EQ(edit.getText(), std::string("42"));
    EXPECT_EQ(recorder->values, std::vector<int>{42});
    EXPECT_TRUE(edit.isTransparent());
    EXPECT_EQ(edit.textColor[0], 0);

    // An in-range value is committed without a report.
    edit.handleEvent(0, 0, nullptr, evFocusGained);
    typeInto(edit, "7");
    // The 7 was already reported when it was typed. Clearing the list here lets the last check
    // show that the commit adds no second report.
    recorder->values.clear();
    edit.handleEvent(0, 0, nullptr, evFocusLost);
    EXPECT_EQ(edit.getValue().committed, 7);
    EXPECT_TRUE(recorder->values.empty());
    recorder->release();
}
