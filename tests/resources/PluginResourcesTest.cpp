/*
 * Tests the two binary resources built for each filter, the property list and the terminology. For
 * chosen filters the whole byte sequence is spelled out and compared; for the others the test
 * walks the structure by its length fields and checks the parts that depend on the filter. The
 * last test looks the same bytes up in the running module, which ties the builders to what was
 * really linked in.
 */
#include "resources/tools/PluginResources.h"
#include "filters/common/FilterIdentity.h"
#include "platform/Module.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected bytes written as they read: t("...") for text, h("01 00") for hexadecimal bytes.
struct Expect {
    Bytes bytes;
    Expect& t(const char* text) {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    // Takes two characters per byte and skips spaces between bytes, so digits must come in
    // unbroken pairs: "0C 01" appends 12 and 1.
    Expect& h(const char* hex) {
        for (const char* p = hex; *p != '\0';) {
            if (*p == ' ') {
                ++p;
                continue;
            }
            bytes.push_back(std::uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
            p += 2;
        }
        return *this;
    }
};

const cFilterIdentity& filter(const char* name) {
    const cFilterIdentity* f = findFilterByName(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

// Numbers are stored with the low byte first, so four-character codes read backwards: "dnik" is
// "kind". A length counts the data with its padding to a multiple of 4. The menu name has one
// length byte, 9 characters and 2 zeros, which makes 0x0C; the category has 1 + 34 + 1 bytes,
// 0x24; the mode expression has 109 characters and 3 zeros, 0x70.
TEST(PluginResources, XaltorPropertyListByteForByte) {
    Expect e;
    e.h("01 00  00 00 00 00  09 00 00 00");
    e.t("MIB8dnik").h("00 00 00 00  04 00 00 00").t("MFB8");
    e.t("MIB8eman").h("00 00 00 00  0C 00 00 00  09").t("Xaltor...").h("00 00");
    e.t("MIB8gtac")
        .h("00 00 00 00  24 00 00 00  22")
        .t("zan Tintora 2.0: stylizing filters")
        .h("00");
    e.t("MIB8srev").h("00 00 00 00  04 00 00 00  00 00 04 00");
    e.t("MIB868xw").h("00 00 00 00  0C 00 00 00").t("ENTRYPOINT").h("00 00");
    e.t("MIB8mtsh").h("00 00 00 00  14 00 00 00  00 00 00 00").t("667q667q");
    // 0x3E80 is 16000, the name under which the last test finds the resources.
    e.h("80 3E 00 00  00 00 00 00");
    e.t("MIB8edom").h("00 00 00 00  04 00 00 00  5E 40 00 00");
    e.t("MIB8lbne").h("00 00 00 00  70 00 00 00");
    e.t("in (PSHOP_ImageMode, RGBMode, CMYKMode, GrayScaleMode, LabMode, RGB48Mode, CMYK64Mode, "
        "Gray16Mode, Lab48Mode)")
        .h("00  00 00");
    e.t("MIB8icif").h("00 00 00 00  1C 00 00 00");
    for (int i = 0; i < 7; ++i) e.h("01 01 06 00");
    EXPECT_EQ(piplResource(filter("Xaltor")), e.bytes);
}

// Unlike the property list, the strings here are not padded: a length byte, the characters, then
// directly the next field. The fixed length 06 before the name fits because both chosen names have
// six letters.
TEST(PluginResources, TerminologyByteForByte) {
    const struct {
        const char* name;
        const char* storedId; // the filter ID as its bytes are stored
    } cases[] = {{"Xaltor", "667q"}, {"Avelor", "417q"}};
    for (const auto& c : cases) {
        Expect e;
        e.h("01 00  01 00  00 00  00 00  01 00");
        e.h("0D").t("Zanovia, Inc.").h("0F").t("Zanovia plug-in").t(c.storedId);
        e.h("01 00  01 00  01 00");
        e.h("06").t(c.name).h("0B").t("zan plug-in").t(c.storedId).t(c.storedId);
        e.t("llun").h("00  00 00");
        e.t("RmI#").h("00  00 B0");
        e.h("01 00  0B").t("Parameter 1").t("1rapTXET").h("00  00 00");
        e.h("00 00  00 00  00 00");
        EXPECT_EQ(aeteResource(filter(c.name)), e.bytes) << c.name;
    }
}

TEST(PluginResources, PropertyListsDifferOnlyInMenuNameAndId) {
    Bytes avelor = piplResource(filter("Avelor")), xaltor = piplResource(filter("Xaltor"));
    ASSERT_EQ(avelor.size(), xaltor.size());
    // The header takes 10 bytes and the first property 20, so the name property starts at 30, its
    // length byte is at 46 and its text at 47. Only the first four letters differ. Both IDs, at
    // 178 and 182, differ in their first two stored bytes, "41" against "66".
    std::set<std::size_t> differing;
    for (std::size_t i = 0; i < avelor.size(); ++i)
        if (avelor[i] != xaltor[i]) differing.insert(i);
    // "Avelor" against "Xaltor" in the menu name, then the two IDs in the terminology.
    EXPECT_EQ(differing, (std::set<std::size_t>{47, 48, 49, 50, 178, 179, 182, 183}));
}

// Walks a property list as a host reads it: header, then properties whose lengths step over
// their padded data.
TEST(PluginResources, EveryFilterHasAWellFormedPropertyList) {
    const char* keys[] = {"dnik", "eman", "gtac", "srev", "68xw", "mtsh", "edom", "lbne", "icif"};
    for (const cFilterIdentity& f : filterIdentities()) {
        SCOPED_TRACE(f.name);
        Bytes b = piplResource(f);
        auto u32 = [&](std::size_t at) {
            return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
                   std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
        };
        ASSERT_GE(b.size(), 10u);
        EXPECT_EQ(b[0] | b[1] << 8, 1);
        EXPECT_EQ(u32(6), 9u);
        std::size_t at = 10;
        for (const char* key : keys) {
            // The 16 bytes are the 8 of the key, 4 that are skipped and the 4 of the length; they
            // must exist before they are read.
            ASSERT_LE(at + 16, b.size());
            EXPECT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 8),
                      std::string("MIB8") + key);
            std::uint32_t length = u32(at + 12);
            EXPECT_EQ(length % 4, 0u);
            std::size_t data = at + 16;
            ASSERT_LE(data + length, b.size());
            if (std::string(key) == "eman") {
                EXPECT_EQ(
                    std::string(b.begin() + long(data) + 1, b.begin() + long(data) + 1 + b[data]),
                    f.menuName);
            }
            if (std::string(key) == "mtsh") {
                EXPECT_EQ(u32(data + 4), f.filterId);
                EXPECT_EQ(u32(data + 8), f.filterId);
            }
            at = data + length;
        }
        // The nine properties must end exactly at the end of the resource, with nothing left over.
        EXPECT_EQ(at, b.size());

        Bytes a = aeteResource(f);
        // Offset of the length byte before the filter's name: 10 header bytes, the two strings
        // with their length bytes (14 and 16), the 4-byte ID and three 16-bit numbers.
        std::size_t eventName = 10 + 14 + 16 + 4 + 6;
        ASSERT_LT(eventName + 1 + std::strlen(f.name), a.size());
        EXPECT_EQ(std::string(a.begin() + long(eventName) + 1,
                              a.begin() + long(eventName) + 1 + a[eventName]),
                  f.name);
    }
}

TEST(PluginResources, CompiledIntoTheModuleAsResource16000) {
    const cFilterIdentity& xaltor = filter("Xaltor");
    const struct {
        const char* type;
        Bytes expected;
    } cases[] = {{"PIPL", piplResource(xaltor)}, {"AETE", aeteResource(xaltor)}};
    for (const auto& c : cases) {
        const platform::Resource* r =
            platform::findResource(platform::thisModule(), c.type, "16000");
        ASSERT_NE(r, nullptr) << c.type;
        EXPECT_EQ(Bytes(r->data, r->data + r->size), c.expected) << c.type;
    }
    EXPECT_NE(platform::findResource(platform::thisModule(), "XML", "STRINGS"), nullptr);
}

} // namespace
