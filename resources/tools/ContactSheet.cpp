/*
 * Collects labelled pictures and lays them out in rows on one PNG. Both ways of adding end in the
 * same tile list, a PNG picture being turned into a surface first. Writing works out all positions
 * before it paints, because the sheet's height follows from the layout. It leaves the list
 * unchanged.
 */
#include "resources/tools/ContactSheet.h"

#include "platform/Font.h"

#include <algorithm>

namespace {

constexpr int kLabelGap = 4;
constexpr int kLabelHeight = 16;
const platform::Pixel kGround = platform::makePixel(0x10, 0x12, 0x15);
const platform::Pixel kLabelColour = platform::makePixel(0xd8, 0xdd, 0xe3);

// Works byte by byte: each byte from 0x80 up gives its own question mark, so a two-byte UTF-8
// letter shows as two.
std::u32string ascii(const std::string& text) {
    std::u32string out;
    for (unsigned char c : text) out += c < 0x80 ? char32_t(c) : U'?';
    return out;
}

} // namespace

void ContactSheet::add(const std::string& label, const platform::Surface& picture) {
    tiles_.push_back({label, picture});
}

void ContactSheet::add(const std::string& label, const platform::PngImage& rgb8, int enlargement) {
    const int f = std::max(enlargement, 1);
    platform::Surface s(int(rgb8.width) * f, int(rgb8.height) * f, kGround);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // Integer division repeats source pixels: with f = 3, columns 0 to 2 read source
            // column 0.
            const uint32_t i = uint32_t(x / f), j = uint32_t(y / f);
            s.setPixel(x, y,
                       platform::makePixel(rgb8.sample(i, j, 0), rgb8.sample(i, j, 1),
                                           rgb8.sample(i, j, 2)));
        }
    add(label, s);
}

bool ContactSheet::write(const std::string& path, std::string& error) const {
    const platform::FontRef font = platform::Font::create("Arial", kLabelHeight, 400);
    struct Spot {
        int x, y;
    };
    std::vector<Spot> spots;
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (const Tile& t : tiles_) {
        // The wider of picture and label sets the step, so a long label does not run into the next
        // tile.
        const int w = std::max(t.picture.width(), font->measure(ascii(t.label)).width);
        // At width 200, a second 80-pixel tile would start at 112 and end at 192, past 184, so it
        // wraps. The second test keeps an overwide tile from wrapping out of a row that is still
        // empty.
        if (x + w > width_ - kMargin && x > kMargin) {
            x = kMargin;
            y += rowHeight + kLabelGap + kLabelHeight + kMargin;
            rowHeight = 0;
        }
        spots.push_back({x, y});
        x += w + kMargin;
        rowHeight = std::max(rowHeight, t.picture.height());
    }
    // No wrap closes the last row, so its height and label space are added here.
    platform::Surface sheet(width_, y + rowHeight + kLabelGap + kLabelHeight + kMargin, kGround);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        sheet.copyFrom(tiles_[i].picture, spots[i].x, spots[i].y);
        font->draw(sheet, spots[i].x, spots[i].y + tiles_[i].picture.height() + kLabelGap,
                   ascii(tiles_[i].label), kLabelColour);
    }
    platform::PngImage png;
    if (!png.allocate(uint32_t(sheet.width()), uint32_t(sheet.height()), 3, 8)) {
        error = "contact sheet too large";
        return false;
    }
    for (int j = 0; j < sheet.height(); ++j)
        for (int i = 0; i < sheet.width(); ++i) {
            const platform::Pixel p = sheet.pixel(i, j);
            png.setSample(uint32_t(i), uint32_t(j), 0, uint16_t(platform::redOf(p)));
            png.setSample(uint32_t(i), uint32_t(j), 1, uint16_t(platform::greenOf(p)));
            png.setSample(uint32_t(i), uint32_t(j), 2, uint16_t(platform::blueOf(p)));
        }
    return platform::writePng(path, png, error);
}
