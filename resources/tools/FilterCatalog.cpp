/*
 * Keeps one process-wide list of filters, sorted by name as entries arrive, so its order does not
 * depend on the order in which static initialisers run.
 */
#include "resources/tools/FilterCatalog.h"

#include <algorithm>

namespace {

// Made on first use: entries are added from other sources' static initialisers.
std::vector<FilterCatalogEntry>& entries() {
    static std::vector<FilterCatalogEntry> list;
    return list;
}

} // namespace

bool addFilterCatalogEntry(const char* name, const cFilterDefinition& (*definition)()) {
    auto& list = entries();
    const auto at = std::lower_bound(list.begin(), list.end(), std::string_view(name),
                                     [](const FilterCatalogEntry& e, std::string_view n) {
                                         return std::string_view(e.name) < n;
                                     });
    // Only the name's pointer is stored, so the text must outlive the list. Inserting can move
    // entries, which invalidates references to them.
    list.insert(at, {name, definition});
    return true;
}

const std::vector<FilterCatalogEntry>& filterCatalog() {
    return entries();
}

const cFilterDefinition* findCatalogDefinition(std::string_view name) {
    // The definition function is called only for the match, not at registration.
    for (const FilterCatalogEntry& e : entries())
        if (name == e.name) return &e.definition();
    return nullptr;
}
