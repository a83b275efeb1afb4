// The list of skin resources: name, type, size, and the bitmap each one is drawn over.
#pragma once

#include <istream>
#include <string>
#include <vector>

struct SkinEntry {
    std::string name;
    std::string type; // "BITMAP" or "CURSOR"
    int width = 0, height = 0;
    std::string backdrop; // the entry this one is shown over; empty for none
    int x = 0, y = 0;     // its place on the backdrop
};

// One entry a line: NAME TYPE WIDTH HEIGHT [BACKDROP X Y]; '#' starts a comment. A backdrop must
// be listed before the entries drawn over it. Throws std::runtime_error naming the bad line.
std::vector<SkinEntry> readSkinManifest(std::istream& in);
