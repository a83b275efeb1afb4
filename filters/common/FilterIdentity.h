// Identity of every filter of the catalogue, from filters/FilterList.def: the one table that
// plug-ins, their resources and the host tools read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A four-character code as the 32-bit value whose most significant byte is the first character.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

struct cFilterIdentity {
    const char* name;       // class stem, string-table group and scripting event name
    std::uint32_t filterId; // first four bytes of every parameter blob
    const char* menuName;   // the host's menu entry
    const char* stateFile;  // configuration slots and reset state, beside the plug-in
    int border;             // pixels around a tile that the algorithm reads
    bool advancedPanel;     // offers the ADVANCED page with the protect sliders
    int savedValues;        // 17 or 16: values in the parameter text
    const char* family;     // filters sharing one algorithm; "" for a filter of its own
};

// The number of lines of filters/FilterList.def.
#define TINTORA_FILTER(...) +1
constexpr std::size_t kFilterCount = 0
#include "filters/FilterList.def"
    ;
#undef TINTORA_FILTER

// Every filter, in catalogue order.
const std::array<cFilterIdentity, kFilterCount>& filterIdentities();

// The filter of that exact name, or null.
const cFilterIdentity* findFilterByName(std::string_view name);

// The filter with that ID, or null.
const cFilterIdentity* findFilterById(std::uint32_t filterId);
