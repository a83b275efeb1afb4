// Build tool: the pop-up thumbnails of the plug-ins' filters, drawn by running each filter over
// the sample photograph.
// usage: popupgen thumbnails NAME SAMPLE OUT_DIR
//            writes OUT_DIR/POPUPk_UP.dib and POPUPk_DOWN.dib for every entry k of the filter's
//            pop-up, then OUT_DIR/popups.txt listing them as resources (rescomp @FILE)
//        popupgen sheet SAMPLE OUT.png
//            a contact sheet of every filter's thumbnails, for people to look at
#include "platform/Png.h"
#include "resources/tools/ContactSheet.h"
#include "resources/tools/Dib.h"
#include "resources/tools/FilterCatalog.h"
#include "resources/tools/PopUpArt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

platform::PngImage readSample(const std::string& path) {
    platform::PngImage image;
    std::string error;
    if (!platform::readPng(path, image, error)) throw std::runtime_error(error);
    return image;
}

const cFilterDefinition& definitionOf(const std::string& name) {
    const cFilterDefinition* definition = findCatalogDefinition(name);
    if (!definition) throw std::runtime_error(name + ": no plug-in of that name in this build");
    // A plug-in bound to another filter's definition would show that filter's styles.
    if (std::string_view(definition->name) != name)
        throw std::runtime_error(name + ": the plug-in runs the definition of " + definition->name);
    return *definition;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

void thumbnails(const std::string& name, const std::string& samplePath, const std::string& dir) {
    const std::vector<Thumbnail> drawn = drawThumbnails(definitionOf(name), readSample(samplePath));
    std::string manifest;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const std::string stem = "POPUP" + std::to_string(i + 1);
        for (const auto& [suffix, canvas] :
             {std::pair{"_UP", &drawn[i].up}, std::pair{"_DOWN", &drawn[i].down}}) {
            const std::string file = dir + "/" + stem + suffix + ".dib";
            writeFile(file, encodeDib24(*canvas));
            manifest += "BITMAP " + stem + suffix + " " + file + "\n";
        }
    }
    // Last, so that a failed run leaves no list of missing files.
    writeFile(dir + "/popups.txt", std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
}

platform::Pixel pixelOf(const Color& c) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return platform::makePixel(byte(c.r), byte(c.g), byte(c.b));
}

// Every entry of one filter, enlarged twice: the normal looks above, the pressed ones below.
platform::Surface entryStrip(const std::vector<Thumbnail>& drawn) {
    constexpr int kZoom = 2, kGap = 6;
    const int cellW = kThumbnailWidth * kZoom + kGap, cellH = kThumbnailHeight * kZoom + kGap;
    platform::Surface s(int(drawn.size()) * cellW - kGap, 2 * cellH - kGap,
                        platform::makePixel(0x10, 0x12, 0x15));
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (int row = 0; row < 2; ++row) {
            const Canvas& c = row == 0 ? drawn[i].up : drawn[i].down;
            for (int y = 0; y < c.height() * kZoom; ++y)
                for (int x = 0; x < c.width() * kZoom; ++x)
                    s.setPixel(int(i) * cellW + x, row * cellH + y,
                               pixelOf(c.at(x / kZoom, y / kZoom)));
        }
    return s;
}

void sheet(const std::string& samplePath, const std::string& outPath) {
    const platform::PngImage sample = readSample(samplePath);
    ContactSheet out(1900);
    for (const FilterCatalogEntry& e : filterCatalog()) {
        const std::vector<Thumbnail> drawn = drawThumbnails(definitionOf(e.name), sample);
        if (!drawn.empty())
            out.add(std::string(e.name) + ": " + std::to_string(drawn.size()) + " entries",
                    entryStrip(drawn));
    }
    std::string error;
    if (!out.write(outPath, error)) throw std::runtime_error(error);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "thumbnails") {
            thumbnails(args[1], args[2], args[3]);
        } else if (args.size() == 3 && args[0] == "sheet") {
            sheet(args[1], args[2]);
        } else {
            std::cerr << "usage: popupgen thumbnails NAME SAMPLE OUT_DIR\n"
                         "       popupgen sheet SAMPLE OUT.png\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "popupgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
