// The demo's contact sheet: pictures reduced to tiles of at most 200 pixels across, each
// labelled, in rows of six, written as one PNG.
// usage: contactsheet OUT.png (LABEL IMAGE.png)...
#include "resources/tools/ContactSheet.h"
#include "resources/tools/Picture.h"

#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr int kTileWidth = 200;
constexpr int kColumns = 6;

void run(int argc, char** argv) {
    ContactSheet sheet(kColumns * (kTileWidth + ContactSheet::kMargin) + ContactSheet::kMargin);
    for (int i = 2; i + 1 < argc; i += 2) {
        platform::PngImage image;
        std::string error;
        if (!platform::readPng(argv[i + 1], image, error)) throw std::runtime_error(error);
        const int factor = (int(image.width) + kTileWidth - 1) / kTileWidth;
        sheet.add(argv[i], picture::reduce(picture::toRgb8(image), factor));
    }
    std::string error;
    if (!sheet.write(argv[1], error)) throw std::runtime_error(error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::cerr << "usage: contactsheet OUT.png (LABEL IMAGE.png)...\n";
        return 2;
    }
    try {
        run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "contactsheet: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
