/*
 * Checks cValueSet, which binds variables by address, writes them as text and reads that text back
 * into them. Unnamed values are called Parameter plus a running index, which serialize and parse
 * take by reference together with the text position, so several sets can share one text. The tests
 * bind locals, call textOf or parseAll and then look at the locals. Others check how changed and
 * commit compare against a snapshot, how textSize estimates the buffer, and how passedOver names
 * what a text holds beyond the set's values.
 */
#include "foundation/ValueSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The length from toNewText is the estimated size and not the length of the text, so the string is
// built up to the first zero instead. The unique_ptr owns the buffer and frees it on return.
std::string textOf(cValueSet& set) {
    int32_t length = 0;
    std::unique_ptr<char[]> text = set.toNewText(length);
    return std::string(text.get());
}

// Reads a whole text (which may hold bytes after its terminating zero) from its start.
const char* parseAll(cValueSet& set, const char* text, int32_t startIndex = 0) {
    const char* position = text;
    // The index is a local, so every call numbers from startIndex again and the final index is
    // lost. Tests that need it call parse directly.
    int32_t index = startIndex;
    set.parse(text, position, index);
    return position;
}

TEST(ValueSetText, WrittenForms) {
    int32_t a = 60, b = 20, gain = -5;
    unsigned char bytes[3] = {0, '"', '\\'};
    char quoted[16] = "say \"hi\" \\o/";
    char* nullText = nullptr;
    // A value is written as blank, name, blank, value, blank, which is why two neighbours are
    // separated by two blanks.
    struct Case {
        const char* what;
        std::function<void(cValueSet&)> fill;
        const char* text;
    } cases[] = {
        {"empty set", [](cValueSet&) {}, ""},
        {"two unnamed integers",
         [&](cValueSet& s) {
             s.addInt(&a);
             s.addInt(&b);
         },
         " Parameter0 60  Parameter1 20 "},
        {"named negative integer", [&](cValueSet& s) { s.addInt(&gain, "Gain"); }, " Gain -5 "},
        {"binary escapes zero, quote, backslash", [&](cValueSet& s) { s.addBinary(bytes, 3); },
         " Parameter0 \"\\0\\\"\\\\\" "},
        {"string escapes quote and backslash only",
         [&](cValueSet& s) { s.addString(quoted, sizeof quoted, "T"); },
         " T \"say \\\"hi\\\" \\\\o/\" "},
        {"string with null buffer", [&](cValueSet& s) { s.addStringPtr(&nullText, 10); },
         " Parameter0 \"\" "},
        {"watched values neither write nor count",
         [&](cValueSet& s) {
             // The watched values come first on purpose of the check: if they took a number, the
             // integer a would be written as Parameter2 instead of Parameter0.
             s.watchInt(&gain);
             s.watchBinary(bytes, 3);
             s.addInt(&a);
             s.addInt(&b);
         },
         " Parameter0 60  Parameter1 20 "},
    };
    for (const Case& c : cases) {
        // Each case needs its own set, since added values stay bound and would be written again in
        // the next case.
        cValueSet set;
        c.fill(set);
        EXPECT_EQ(textOf(set), c.text) << c.what;
    }
}

TEST(ValueSetText, NewTextReportsTheEstimate) {
    int32_t v = 60;
    cValueSet set;
    set.addInt(&v);
    int32_t length = 0;
    std::unique_ptr<char[]> text = set.toNewText(length);
    // The estimate for one unnamed integer is 119, while " Parameter0 60 " has only 15 characters.
    // Callers must not take this length for the length of the text.
    EXPECT_EQ(length, 119);
    EXPECT_STREQ(text.get(), " Parameter0 60 ");
    // Every byte of the estimate after the text stays zero.
    for (int32_t i = 15; i <= length; ++i) ASSERT_EQ(text[i], '\0') << i;
}

TEST(ValueSetText, NestedSetsContinueTheRunningIndex) {
    int32_t a = 1, b = 2, c = 3;
    cValueSet outer;
    outer.addInt(&a);
    cValueSet* inner = new cValueSet;
    inner->addInt(&b);
    // The nested set takes no number of its own: a is Parameter0, b inside it is Parameter1, and c
    // after it is Parameter2.
    outer.add(inner);
    outer.addInt(&c);
    EXPECT_EQ(textOf(outer), " Parameter0 1  Parameter1 2  Parameter2 3 ");

    // The variables are cleared first, so the values checked below can come only from the text.
    a = b = c = 0;
    const char text[] = " Parameter0 7  Parameter1 8  Parameter2 9 ";
    parseAll(outer, text);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(c, 9);
}

TEST(ValueSetText, TwoSetsShareOnePositionAndIndex) {
    int32_t a = 0, b = 0;
    cValueSet first, second;
    first.addInt(&a);
    second.addInt(&b);
    // The buffer must hold the estimates of both sets, 119 + 119 = 238 bytes, and is filled with
    // zeros so that the text ends in one.
    char buffer[300] = {};
    char* out = buffer;
    int32_t index = 0;
    a = 4;
    b = 5;
    first.serialize(buffer, out, index);
    // The first call left out behind its own value and index at 1, so this one appends and writes
    // Parameter1.
    second.serialize(buffer, out, index);
    EXPECT_STREQ(buffer, " Parameter0 4  Parameter1 5 ");
    EXPECT_EQ(index, 2);

    a = b = 0;
    const char* in = buffer;
    // Reading has to start from the same index as writing. With the index still at 2, the sets
    // would look for Parameter2 and Parameter3 and find nothing.
    index = 0;
    first.parse(buffer, in, index);
    second.parse(buffer, in, index);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
}

TEST(ValueSetRead, Integers) {
    // The value before reading differs from zero, so a value that was left alone can be told from
    // one read as 0. Digits and underscores belong to a word, so "Gain_2" is not Gain. Numbers
    // beyond 32 bits stop at the nearest limit.
    struct Case {
        const char* text;
        int32_t before;
        int32_t after;
    } cases[] = {
        {" Gain -5 ", 1, -5},
        {" Gain +12 ", 1, 12},
        {" Gain abc ", 1, 1}, // no number: the value stays
        {" Gain", 1, 1},      // name at the very end
        {" Other 5 ", 1, 1},  // name missing: unchanged
        {"xGainy 5", 1, 1},   // inside another word: not this name
        {"xGain 5", 1, 1},
        {"Gain_2 5", 1, 1},
        {"Gain 7 Gain 8", 1, 7}, // the first whole word
        {"xGain 5 Gain 6", 1, 6},
        {" Gain 99999999999 ", 1, INT32_MAX},
        {" Gain -99999999999 ", 1, INT32_MIN},
        {" Gain \n\t 42", 1, 42},
    };
    for (const Case& c : cases) {
        int32_t v = c.before;
        cValueSet set;
        set.addInt(&v, "Gain");
        parseAll(set, c.text);
        EXPECT_EQ(v, c.after) << c.text;
    }
}

TEST(ValueSetRead, MissingNameStillAdvancesTheIndex) {
    // Parameter1 is missing: the start of Parameter10 is not taken for it.
    int32_t v[11] = {};
    v[1] = 77;
    v[10] = 55;
    cValueSet set;
    // The loop variable must be a reference: addInt keeps the address, and a copy would bind all
    // values to a temporary instead of the array elements.
    for (int32_t& x : v) set.addInt(&x);
    // Parameter1 to Parameter9 are missing, yet each raises the index by one, so the eleventh
    // value still looks for Parameter10 and gets 3.
    parseAll(set, " Parameter0 5  Parameter10 3 ");
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 77);
    EXPECT_EQ(v[10], 3);

    // A hand-written text in which Parameter1 is given after Parameter10.
    int32_t w[11] = {};
    cValueSet written;
    for (int32_t& x : w) written.addInt(&x);
    // The search for Parameter1 must go past "Parameter10 7", since that only starts with the
    // name, and take the 4 behind it.
    parseAll(written, "Parameter0 30 Parameter10 7 Parameter1 4");
    EXPECT_EQ(w[0], 30);
    EXPECT_EQ(w[1], 4);

    int32_t x = 9, y = 9;
    cValueSet partial;
    partial.addInt(&x);
    partial.addInt(&y);
    // x looks for Parameter0 and keeps its 9. The index still moves to 1, so y finds its own name
    // and gets 4.
    parseAll(partial, " Parameter1 4 ");
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 4);
}

TEST(ValueSetRead, BinaryAndStringRoundTrip) {
    unsigned char bytes[3] = {0, '"', '\\'};
    char text[32] = "a\"b\\c0";
    cValueSet set;
    set.addBinary(bytes, 3);
    set.addString(text, sizeof text);
    std::string written = textOf(set);

    // Both buffers are overwritten before reading, so the checks can't pass on the old contents.
    std::memset(bytes, 'x', 3);
    std::strcpy(text, "changed");
    parseAll(set, written.c_str());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], '"');
    EXPECT_EQ(bytes[2], '\\');
    EXPECT_STREQ(text, "a\"b\\c0");
}

TEST(ValueSetRead, EmptyQuotes) {
    unsigned char bytes[2] = {'p', 'q'};
    char text[8] = "keep";
    cValueSet set;
    // The kinds must differ here: an empty string is itself written as two quotes and has to be
    // read back as empty.
    set.addBinary(bytes, 2, "B");
    set.addString(text, sizeof text, "S");
    parseAll(set, " B \"\"  S \"\" ");
    EXPECT_EQ(bytes[0], 'p'); // a binary keeps its bytes
    EXPECT_EQ(bytes[1], 'q');
    EXPECT_STREQ(text, ""); // a string becomes empty
}

TEST(ValueSetRead, NextValueIsFoundAfterTheClosingQuote) {
    char text[64] = "";
    int32_t v = 0;
    cValueSet set;
    set.addString(text, sizeof text);
    set.addInt(&v);
    // The string contains "Parameter1 5" between escaped quotes. If the search went on right after
    // the name, v would become 5. It has to start behind the first unescaped quote, where 9
    // follows.
    parseAll(set, " Parameter0 \"a\\\" Parameter1 5 \\\"b\"  Parameter1 9 ");
    EXPECT_STREQ(text, "a\" Parameter1 5 \"b");
    EXPECT_EQ(v, 9);
}

TEST(ValueSetRead, UnclosedQuoteStopsTheRest) {
    char text[8] = "old";
    int32_t v = 3;
    cValueSet set;
    set.addString(text, sizeof text);
    set.addInt(&v);
    const char input[] = " Parameter0 \"abc Parameter1 4 ";
    // With no closing quote the reader goes to the terminating zero. The later name lies inside
    // the open quote and doesn't count, so v keeps 3.
    const char* end = parseAll(set, input);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(v, 3);
    EXPECT_EQ(end, input + std::strlen(input));
}

TEST(ValueSetRead, NoQuoteAfterTheNameKeepsTheData) {
    unsigned char bytes[2] = {1, 2};
    int32_t v = 0;
    cValueSet set;
    set.addBinary(bytes, 2, "B");
    set.addInt(&v, "N");
    // B is followed by a number instead of a quote. Unlike an open quote, this costs only that one
    // value: reading goes on and N gets 6.
    parseAll(set, " B 17  N 6 ");
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(v, 6);
}

// What reading a text passes over: anything but each value's name, in the set's order, with its
// value right after it. A text of which nothing is passed over gives every value it names.
TEST(ValueSetRead, WhatATextPassesOverIsNamed) {
    int32_t first = 1, gain = 2;
    char label[8] = "x";
    cValueSet set;
    set.addInt(&first);
    set.addInt(&gain, "Gain");
    set.addString(label, sizeof label, "Label");
    runningParameterIndex() = 0;
    const std::string known = textOf(set);
    // The written text serves as the model of known names, their order and their kinds of value.
    // The cases below are meaningless if it differs, hence the ASSERT.
    ASSERT_EQ(known, " Parameter0 1  Gain 2  Label \"x\" ");
    // A number ends at the first character that can't belong to it. So "3Gain 4" is 3 and then a
    // known name, "3abc" leaves the unknown name abc, and "4.5" leaves ".5". A known name counts
    // as out of place when it comes too early or twice, and as having no value when what follows
    // doesn't fit its kind, such as quotes after an integer or a sign apart from its digits.
    struct Case {
        const char* text;
        PassedOver::Kind kind;
        const char* passed;
    } cases[] = {
        {"", PassedOver::nothing, ""},
        {" \t\n ", PassedOver::nothing, ""},
        {" Parameter0 -3  Gain +4  Label \"a b\"  ", PassedOver::nothing, ""},
        {"Gain 4", PassedOver::nothing, ""}, // values left out keep theirs
        {"Parameter0 3Gain 4", PassedOver::nothing, ""},
        {"gain 4", PassedOver::otherName, "gain"},
        {"Parameter0 3  Other 4", PassedOver::otherName, "Other"},
        {"Parameter0 3abc", PassedOver::otherName, "abc"},
        {"Gain 4  Parameter0 3", PassedOver::outOfPlace, "Gain"},
        {"Gain 4  Gain 5", PassedOver::outOfPlace, "Gain"},
        {"Parameter0", PassedOver::noValue, "Parameter0"},
        {"Parameter0=3", PassedOver::noValue, "Parameter0"},
        {"Parameter0 - 3", PassedOver::noValue, "Parameter0"},
        {"Gain \"4\"", PassedOver::noValue, "Gain"},
        {"Label 4", PassedOver::noValue, "Label"},
        {"Label \"open", PassedOver::noValue, "Label"},
        {"\"Gain\" 4", PassedOver::otherText, "\"Gain\""},
        {"9Gain 4", PassedOver::otherText, "9Gain"},
        {"Gain 4 0x1F", PassedOver::otherText, "0x1F"},
        {"Gain 4.5", PassedOver::otherText, ".5"},
        {"G@in 4", PassedOver::otherText, "G@in"},
        {"\x1b[31m Gain 4", PassedOver::otherText, "\x1b[31m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PassedOver over = passedOver(c.text, known.c_str());
        EXPECT_EQ(over.kind, c.kind);
        EXPECT_EQ(over.text, c.passed);
    }
    // What is read whole gives each value it names.
    runningParameterIndex() = 0;
    parseAll(set, " Parameter0 -3  Gain +4  Label \"a b\"  ");
    EXPECT_EQ(first, -3);
    EXPECT_EQ(gain, 4);
    EXPECT_STREQ(label, "a b");
}

TEST(ValueSetRead, NeverReadsPastTheTerminatingZero) {
    // A backslash just before the zero must not escape it: the bytes behind the zero would
    // otherwise close the quote and be taken as content.
    const char input[] = " Parameter0 \"ab\\\0\" Parameter1 7 ";
    char text[8] = "old";
    unsigned char bytes[4] = {9, 9, 9, 9};
    int32_t v = 1;
    cValueSet set;
    set.addString(text, sizeof text);
    set.addInt(&v);
    const char* end = parseAll(set, input);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(v, 1);
    EXPECT_EQ(end, input + std::strlen(input));

    // Binaries accept escapes as well, so the same input is read once more into a binary, which
    // must also stay unchanged.
    cValueSet binary;
    binary.addBinary(bytes, 4);
    parseAll(binary, input);
    EXPECT_EQ(bytes[0], 9);
}

TEST(ValueSetRead, NeverWritesPastCapacityOrSize) {
    // The guard lies directly behind the data, as char arrays need no padding. A write of one byte
    // too many would change its first character.
    struct Guarded {
        char text[4];
        char guard[4];
    } s{{'x', 0, 0, 0}, {'G', 'G', 'G', 0}};
    struct GuardedBytes {
        unsigned char bytes[2];
        unsigned char guard[2];
    } b{{0, 0}, {'G', 'G'}};
    int32_t v = 0;
    cValueSet set;
    set.addString(s.text, sizeof s.text);
    set.addBinary(b.bytes, sizeof b.bytes);
    set.addInt(&v);
    // The string of capacity 4 gets three characters and a zero, the binary of size 2 gets x and
    // y. In both cases the reader must still skip to the closing quote, or it wouldn't find
    // Parameter2.
    parseAll(set, " Parameter0 \"abcdefgh\"  Parameter1 \"xyz\"  Parameter2 8 ");
    EXPECT_STREQ(s.text, "abc"); // cut and terminated
    EXPECT_STREQ(s.guard, "GGG");
    EXPECT_EQ(b.bytes[0], 'x');
    EXPECT_EQ(b.bytes[1], 'y');
    EXPECT_EQ(b.guard[0], 'G');
    EXPECT_EQ(v, 8); // and the reader moved on
}

TEST(ValueSetRead, PointerBoundValuesAllocateWhenNull) {
    char* name = nullptr;
    void* blob = nullptr;
    cValueSet set;
    // The set is given the address of the pointer, so that reading can replace the null with a new
    // buffer.
    set.addStringPtr(&name, 50);
    // The size is given as 0 and follows from what is read: the escaped text stands for three
    // bytes, and three bytes are written back.
    set.addBinaryPtr(&blob, 0);
    parseAll(set, " Parameter0 \"hello\"  Parameter1 \"\\0\\\"z\" ");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "hello");
    ASSERT_NE(blob, nullptr);
    const char* bytes = static_cast<const char*>(blob);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(bytes[1], '"');
    EXPECT_EQ(bytes[2], 'z');
    // Written back from the buffers that reading made, with their own sizes.
    EXPECT_EQ(textOf(set), " Parameter0 \"hello\"  Parameter1 \"\\0\\\"z\" ");
    // The buffers made by reading belong to the caller. They are char arrays, so the untyped
    // pointer has to be cast back before delete[].
    delete[] name;
    delete[] static_cast<char*>(blob);

    // A string without a closing quote gets an empty buffer.
    char* open = nullptr;
    cValueSet unclosed;
    unclosed.addStringPtr(&open, 10);
    // Compare UnclosedQuoteStopsTheRest, where a string in a fixed buffer keeps its old text in
    // the same situation.
    parseAll(unclosed, " Parameter0 \"abc");
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open, "");
    delete[] open;
}

TEST(ValueSetChange, SnapshotAndCommit) {
    int32_t v = 7;
    cValueSet set;
    set.addInt(&v);
    // A set that was never committed compares with zeros, so the value 7 already counts as a
    // change.
    EXPECT_TRUE(set.changed());
    set.commit();
    EXPECT_FALSE(set.changed());
    v = 8;
    EXPECT_TRUE(set.changed());

    // The snapshot starts as zeros, so all-zero bytes count as unchanged.
    int32_t zero = 0;
    char text[6] = {};
    cValueSet fresh;
    // Watched values are left out of the text, but they do take part in the comparison.
    fresh.watchInt(&zero);
    fresh.addString(text, sizeof text);
    EXPECT_FALSE(fresh.changed());
    // A string compares its whole capacity, bytes after the zero included.
    text[4] = 'x';
    EXPECT_TRUE(fresh.changed());
    EXPECT_FALSE(cValueSet().changed());
}

TEST(ValueSetChange, PointerBoundBufferAllocatedByReading) {
    char* name = nullptr;
    cValueSet set;
    set.addStringPtr(&name, 10000);
    // Committing while the pointer is null is allowed and records that there is no buffer yet.
    set.commit();
    EXPECT_FALSE(set.changed());
    parseAll(set, " Parameter0 \"ab\" ");
    // The new buffer is three bytes long; comparing it never reads past its end.
    EXPECT_TRUE(set.changed());
    set.commit();
    EXPECT_FALSE(set.changed());
    delete[] name;
}

TEST(ValueSetSize, Estimates) {
    int32_t v = 0;
    char text[8] = "a\"b";
    unsigned char bytes[2] = {0, 'x'};
    // The estimate need not match what is written: a watched integer counts 119 like an added one
    // although it writes nothing, while a watched binary counts 0. The estimates of several values
    // are added up, as in 119 + 43 = 162.
    struct Case {
        const char* what;
        std::function<void(cValueSet&)> fill;
        int32_t size;
    } cases[] = {
        {"unnamed integer", [&](cValueSet& s) { s.addInt(&v); }, 119},
        {"named integer", [&](cValueSet& s) { s.addInt(&v, "Gain"); }, 104},
        {"watched integer", [&](cValueSet& s) { s.watchInt(&v); }, 119},
        {"watched binary", [&](cValueSet& s) { s.watchBinary(bytes, 2); }, 0},
        {"unnamed binary", [&](cValueSet& s) { s.addBinary(bytes, 2); }, 3 + 40},
        {"named string", [&](cValueSet& s) { s.addString(text, sizeof text, "S"); }, 4 + 1 + 20},
        {"sum",
         [&](cValueSet& s) {
             s.addInt(&v);
             s.addBinary(bytes, 2);
         },
         119 + 43},
    };
    for (const Case& c : cases) {
        cValueSet set;
        c.fill(set);
        EXPECT_EQ(set.textSize(), c.size) << c.what;
    }
}

TEST(ValueSetIndex, RunningIndexIsProcessWide) {
    runningParameterIndex() = 0;
    int32_t v = 3;
    cValueSet set;
    set.addInt(&v);
    char buffer[200] = {};
    char* position = buffer;
    // The process-wide index is passed by reference, so serialize itself moves it on. Writing the
    // same set twice therefore gives Parameter0 and then Parameter1.
    set.serialize(buffer, position, runningParameterIndex());
    set.serialize(buffer, position, runningParameterIndex());
    EXPECT_STREQ(buffer, " Parameter0 3  Parameter1 3 ");
    EXPECT_EQ(runningParameterIndex(), 2);
    // The index outlives the test, so it is set back for the tests that run later in the same
    // process.
    runningParameterIndex() = 0;
}

} // namespace
