// A sheet of labelled pictures for people to look at: tiles flow left to right in rows on a dark
// ground, each with its label under it, written as one PNG.
#pragma once

#include "platform/Png.h"
#include "platform/Surface.h"

#include <string>
#include <vector>

class ContactSheet {
public:
    // Space around and between tiles.
    static constexpr int kMargin = 16;

    // Rows are cut at `width` pixels.
    explicit ContactSheet(int width) : width_(width) {}

    void add(const std::string& label, const platform::Surface& picture);
    // An 8-bit RGB picture, enlarged by a whole factor.
    void add(const std::string& label, const platform::PngImage& rgb8, int enlargement = 1);

    // False with one line in error when the file cannot be written.
    bool write(const std::string& path, std::string& error) const;

private:
    struct Tile {
        std::string label;
        platform::Surface picture;
    };
    int width_;
    std::vector<Tile> tiles_;
};
