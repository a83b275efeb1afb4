/*
 * Expands the filter list into one constant table and searches it row by row, so lookups return
 * pointers into static storage that callers must not free.
 */
#include "filters/common/FilterIdentity.h"

namespace {

// Every row from the list, with the menu name "Name..." and the state file "Name.cfg".
#define TINTORA_FILTER(name, folder, id, border, advanced, saved, family)                          \
    {#name, fourCharCode(id), #name "...", #name ".cfg", border, advanced, saved, family},
// The size counts the same list's rows, so adding a filter there grows both together.
const std::array<cFilterIdentity, kFilterCount> kIdentities = {{
#include "filters/FilterList.def"
}};
#undef TINTORA_FILTER

} // namespace

const std::array<cFilterIdentity, kFilterCount>& filterIdentities() {
    return kIdentities;
}

const cFilterIdentity* findFilterByName(std::string_view name) {
    for (const cFilterIdentity& f : kIdentities)
        if (name == f.name) return &f;
    return nullptr;
}

const cFilterIdentity* findFilterById(std::uint32_t filterId) {
    for (const cFilterIdentity& f : kIdentities)
        if (f.filterId == filterId) return &f;
    return nullptr;
}
