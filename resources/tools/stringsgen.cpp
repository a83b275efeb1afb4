// stringsgen IN OUT: the string table every plug-in carries. IN holds the framework's texts in
// every language; each language gets every catalogue filter's group of captions ("Xaltor/slider1"
// ...), the same in every language, from the captions its controls declare.
#include "resources/tools/FilterCatalog.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

// False when a control has no caption.
bool writeGroups(std::ostream& out) {
    for (const FilterCatalogEntry& entry : filterCatalog()) {
        const cFilterDefinition& d = entry.definition();
        out << "    <" << entry.name << ">\n";
        for (int i = 0; i < d.controlCount; ++i) {
            const char* caption = d.controls[std::size_t(i)].caption;
            if (caption == nullptr) {
                std::cerr << "stringsgen: " << entry.name << " control " << i + 1
                          << " has no caption\n";
                return false;
            }
            out << "      <slider" << i + 1 << '>' << escaped(caption) << "</slider" << i + 1
                << ">\n";
        }
        out << "    </" << entry.name << ">\n";
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: stringsgen IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "stringsgen: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::ostringstream text;
    std::string line;
    int languages = 0;
    while (std::getline(in, line)) {
        // A language ends with its end tag indented by two spaces.
        if (line.rfind("  </", 0) == 0) {
            if (!writeGroups(text)) return 1;
            ++languages;
        }
        text << line << '\n';
    }
    if (languages == 0) {
        std::cerr << "stringsgen: no language in " << argv[1] << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "stringsgen: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
