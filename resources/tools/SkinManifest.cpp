/*
 * Reads the manifest line by line into a list and stops with an exception at the first bad line.
 * The set of names seen so far rejects duplicates and makes sure a backdrop comes earlier, so the
 * result can be processed in order.
 */
#include "resources/tools/SkinManifest.h"

#include <set>
#include <sstream>
#include <stdexcept>

std::vector<SkinEntry> readSkinManifest(std::istream& in) {
    std::vector<SkinEntry> entries;
    std::set<std::string> names;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto fail = [&](const std::string& why) {
            throw std::runtime_error("skin manifest line " + std::to_string(number) + ": " + why);
        };
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        SkinEntry e;
        // Blank and comment lines are skipped but still counted, so reported numbers match the
        // file.
        if (!(fields >> e.name)) continue;
        if (!(fields >> e.type >> e.width >> e.height)) fail("expected NAME TYPE WIDTH HEIGHT");
        if (e.type != "BITMAP" && e.type != "CURSOR") fail("unknown type " + e.type);
        if (e.width <= 0 || e.height <= 0 || e.width > 4096 || e.height > 4096) fail("bad size");
        if (fields >> e.backdrop) {
            if (!(fields >> e.x >> e.y)) fail("expected BACKDROP X Y");
            if (names.count(e.backdrop) == 0) fail("backdrop " + e.backdrop + " not listed before");
        }
        std::string extra;
        if (fields >> extra) fail("unexpected " + extra);
        // The name is added after the backdrop check, so an entry cannot be its own backdrop.
        if (!names.insert(e.name).second) fail("duplicate " + e.name);
        entries.push_back(e);
    }
    return entries;
}
