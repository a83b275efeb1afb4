#include "filters/common/FilterIdentity.h"

namespace {

// clang-format off
const std::array<cFilterIdentity, kFilterCount> kIdentities = {{
//   name       filter ID            menu name     state file   border advanced saved family
    {"Avelor",  fourCharCode("q714"), "Avelor...",  "Avelor.cfg",    10, true,  17, ""},
    {"Brumet",  fourCharCode("q751"), "Brumet...",  "Brumet.cfg",   100, true,  17, "Halvick"},
    {"Cendry",  fourCharCode("q753"), "Cendry...",  "Cendry.cfg",    70, true,  17, ""},
    {"Dorvik",  fourCharCode("q724"), "Dorvik...",  "Dorvik.cfg",   100, false, 17, ""},
    {"Eskal",   fourCharCode("q738"), "Eskal...",   "Eskal.cfg",     10, true,  17, ""},
    {"Faroth",  fourCharCode("q717"), "Faroth...",  "Faroth.cfg",    10, true,  17, "Tonecast"},
    {"Gelvan",  fourCharCode("q722"), "Gelvan...",  "Gelvan.cfg",   100, true,  16, "Ferrow"},
    {"Harnol",  fourCharCode("q757"), "Harnol...",  "Harnol.cfg",    10, true,  17, ""},
    {"Ilvast",  fourCharCode("q775"), "Ilvast...",  "Ilvast.cfg",   100, false, 17, ""},
    {"Jorvel",  fourCharCode("q769"), "Jorvel...",  "Jorvel.cfg",    10, false, 17, "Vesprin"},
    {"Kestral", fourCharCode("q719"), "Kestral...", "Kestral.cfg",   10, true,  17, "Mordane"},
    {"Lomber",  fourCharCode("q774"), "Lomber...",  "Lomber.cfg",   100, false, 17, ""},
    {"Mirvane", fourCharCode("q718"), "Mirvane...", "Mirvane.cfg",   10, true,  17, "Mordane"},
    {"Norrik",  fourCharCode("q764"), "Norrik...",  "Norrik.cfg",    10, false, 17, ""},
    {"Ovandre", fourCharCode("q750"), "Ovandre...", "Ovandre.cfg",  100, true,  17, "Halvick"},
    {"Pellor",  fourCharCode("q737"), "Pellor...",  "Pellor.cfg",   100, false, 17, ""},
    {"Quindle", fourCharCode("q756"), "Quindle...", "Quindle.cfg",   10, true,  17, "Tonecast"},
    {"Rastov",  fourCharCode("q721"), "Rastov...",  "Rastov.cfg",   100, true,  16, "Ferrow"},
    {"Selmar",  fourCharCode("q713"), "Selmar...",  "Selmar.cfg",    10, true,  16, ""},
    {"Tovrin",  fourCharCode("q754"), "Tovrin...",  "Tovrin.cfg",    10, true,  17, "Tonecast"},
    {"Ulmera",  fourCharCode("q734"), "Ulmera...",  "Ulmera.cfg",    10, false, 17, "Varnet"},
    {"Varnet",  fourCharCode("q726"), "Varnet...",  "Varnet.cfg",    10, false, 17, "Varnet"},
    {"Wendrel", fourCharCode("q768"), "Wendrel...", "Wendrel.cfg",   10, false, 17, "Vesprin"},
    {"Xaltor",  fourCharCode("q766"), "Xaltor...",  "Xaltor.cfg",    10, false, 16, ""},
    {"Yorvan",  fourCharCode("q746"), "Yorvan...",  "Yorvan.cfg",    90, true,  16, "Istren"},
    {"Zeltra",  fourCharCode("q755"), "Zeltra...",  "Zeltra.cfg",    10, true,  16, "Tonecast"},
    {"Arkolin", fourCharCode("q748"), "Arkolin...", "Arkolin.cfg",   90, true,  16, "Istren"},
    {"Bevrast", fourCharCode("q745"), "Bevrast...", "Bevrast.cfg",   90, true,  16, "Istren"},
    {"Corlith", fourCharCode("q743"), "Corlith...", "Corlith.cfg",   90, true,  16, "Holvane"},
    {"Dravel",  fourCharCode("q741"), "Dravel...",  "Dravel.cfg",    90, true,  16, "Holvane"},
    {"Emberth", fourCharCode("q740"), "Emberth...", "Emberth.cfg",   90, true,  16, "Holvane"},
    {"Fennor",  fourCharCode("q742"), "Fennor...",  "Fennor.cfg",    90, true,  16, "Holvane"},
    {"Gastrel", fourCharCode("q711"), "Gastrel...", "Gastrel.cfg",   10, true,  16, "Tonecast"},
    {"Holvane", fourCharCode("q739"), "Holvane...", "Holvane.cfg",   90, true,  16, "Holvane"},
    {"Istren",  fourCharCode("q744"), "Istren...",  "Istren.cfg",    90, true,  16, "Istren"},
    {"Jaskel",  fourCharCode("q747"), "Jaskel...",  "Jaskel.cfg",    90, true,  16, "Istren"},
    {"Kolvenn", fourCharCode("q770"), "Kolvenn...", "Kolvenn.cfg",   10, false, 16, ""},
}};
// clang-format on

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
