#include "resources/tools/PluginResources.h"

#include <stdexcept>
#include <string>

namespace {

constexpr const char* kCategory = "zan Tintora 2.0: stylizing filters";
constexpr const char* kEntryPoint = "ENTRYPOINT";
constexpr const char* kEnablingCondition =
    "in (PSHOP_ImageMode, RGBMode, CMYKMode, GrayScaleMode, LabMode, RGB48Mode, CMYK64Mode, "
    "Gray16Mode, Lab48Mode)";
constexpr std::uint16_t kTerminologyResource = 16000;
constexpr int kFilterCases = 7;

// Little-endian writer; four-character codes go out as 32-bit integers, so reversed.
class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;

    void u8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8 & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void code(const char (&c)[5]) { u32(fourCharCode(c)); }
    void pascal(const std::string& s) {
        if (s.size() > 255) throw std::length_error("pascal string longer than 255: " + s);
        u8(unsigned(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void cString(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
    }
    void append(const std::vector<std::uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
};

// One property: vendor, key, ID 0, then the data padded to four bytes; the length counts the
// padded data.
void property(ByteWriter& out, const char (&key)[5], ByteWriter data) {
    while (data.bytes.size() % 4 != 0) data.u8(0);
    out.code("8BIM");
    out.code(key);
    out.u32(0);
    out.u32(std::uint32_t(data.bytes.size()));
    out.append(data.bytes);
}

} // namespace

std::vector<std::uint8_t> piplResource(const cFilterIdentity& filter) {
    ByteWriter out;
    out.u16(1);
    out.u32(0); // property-list version
    out.u32(9); // properties
    ByteWriter d;

    d = {};
    d.code("8BFM");
    property(out, "kind", d);

    d = {};
    d.pascal(filter.menuName);
    property(out, "name", d);

    d = {};
    d.pascal(kCategory);
    property(out, "catg", d);

    d = {};
    d.u32(0x00040000); // interface 4.0
    property(out, "vers", d);

    d = {};
    d.cString(kEntryPoint);
    property(out, "wx86", d);

    d = {};
    d.u32(0); // terminology version
    d.u32(filter.filterId);
    d.u32(filter.filterId);
    d.u32(kTerminologyResource);
    d.cString(""); // scope
    property(out, "hstm", d);

    d = {};
    // Grayscale, RGB, CMYK, HSL, HSB and Lab, as the host reads the flag word.
    for (unsigned b : {0x5E, 0x40, 0x00, 0x00}) d.u8(b);
    property(out, "mode", d);

    d = {};
    d.cString(kEnablingCondition);
    property(out, "enbl", d);

    d = {};
    // Every case: straight input and output, works on blank data, filters the layer mask.
    for (int i = 0; i < kFilterCases; ++i)
        for (unsigned b : {0x01, 0x01, 0x06, 0x00}) d.u8(b);
    property(out, "fici", d);

    return out.bytes;
}

std::vector<std::uint8_t> aeteResource(const cFilterIdentity& filter) {
    ByteWriter out;
    out.u16(1);
    out.u8(1);  // major version
    out.u8(0);  // minor version
    out.u16(0); // language
    out.u16(0); // script
    out.u16(1); // suites

    out.pascal("Zanovia, Inc.");
    out.pascal("Zanovia plug-in");
    out.u32(filter.filterId);
    out.u16(1); // level
    out.u16(1); // version
    out.u16(1); // events

    out.pascal(filter.name);
    out.pascal("zan plug-in");
    out.u32(filter.filterId); // event class
    out.u32(filter.filterId); // event ID
    out.code("null");         // reply type
    out.pascal("");
    out.u16(0);
    out.code("#ImR"); // direct parameter
    out.pascal("");
    out.u16(0xB000);
    out.u16(1); // parameters

    out.pascal("Parameter 1");
    out.code("par1");
    out.code("TEXT");
    out.pascal("");
    out.u16(0);

    out.u16(0); // classes
    out.u16(0); // comparison operators
    out.u16(0); // enumerations
    return out.bytes;
}
