// Build tool: draws the skin bitmaps and cursors listed in the skin manifest, one file per
// resource (NAME.dib, NAME.cur), and a contact sheet of them all for people to look at.
// usage: skingen MANIFEST OUT_DIR REGULAR_FONT BOLD_FONT
#include "platform/Png.h"
#include "resources/tools/Dib.h"
#include "resources/tools/SkinArt.h"
#include "resources/tools/SkinManifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

// One finished resource: its picture, and the manifest entry it was drawn for. The entry is only
// pointed at, so the list it stands in has to outlive this.
struct Drawn {
    const SkinEntry* entry;
    Canvas canvas;
};

// Holds the resources drawn so far, in manifest order. A later resource reads its background from
// the earlier ones, so each is added as soon as it is painted and before the next asks for its
// backdrop.
class Skin {
public:
    // The colour shown at (x, y) of an entry, looking through to its backdrops beyond its edges.
    Color sample(const std::string& name, int x, int y) const {
        const Drawn& d = drawn(name);
        const Canvas& c = d.canvas;
        bool inside = x >= 0 && y >= 0 && x < c.width() && y < c.height();
        // Positions are relative to the backdrop, so adding the entry's place turns its
        // coordinates into the backdrop's. For an entry at (10, 20), the point (-3, 0) becomes (7,
        // 20) there; if that is outside too, the search goes on to the next backdrop.
        if (!inside && !d.entry->backdrop.empty())
            return sample(d.entry->backdrop, x + d.entry->x, y + d.entry->y);
        // Reached for a point inside, or outside an entry that has no backdrop. The clamp then
        // repeats the nearest edge pixel, so at() is not asked for a point beyond the canvas.
        return c.at(std::clamp(x, 0, c.width() - 1), std::clamp(y, 0, c.height() - 1));
    }

    // The canvas a painter starts from: the piece of the backdrop that the entry will cover, or
    // plain white without one. Because sample looks through, an entry that hangs over the edge of
    // its backdrop still gets the right background there.
    Canvas backdrop(const SkinEntry& e) const {
        Canvas c(e.width, e.height, skin::kWhite);
        if (e.backdrop.empty()) return c;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) c.at(x, y) = sample(e.backdrop, e.x + x, e.y + y);
        return c;
    }

    // Keeps the address of e, so pass an element of a list that stays unchanged while the skin
    // lives, not a temporary.
    void add(const SkinEntry& e, Canvas canvas) { drawn_.push_back({&e, std::move(canvas)}); }
    const std::vector<Drawn>& all() const { return drawn_; }

    // Also enforces the drawing order: a backdrop that comes later in the manifest, or is not in
    // it, ends the run here. The reference points into a vector, so the next add may invalidate
    // it.
    const Drawn& drawn(const std::string& name) const {
        for (const Drawn& d : drawn_)
            if (d.entry->name == name) return d;
        throw std::runtime_error("skin: " + name + " drawn before its backdrop");
    }

private:
    std::vector<Drawn> drawn_;
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes, so a failed last write is seen by the test below, as is a file that never
    // opened.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A window as the dialogs show it: the bitmap with everything drawn over it in place (the first
// of several looks at one place).
Canvas assemble(const Skin& skin, const Drawn& root) {
    struct Placed {
        const Drawn* d;
        int x, y;
    };
    std::vector<Placed> placed{{&root, 0, 0}};
    // One pass is enough, since a backdrop stands before the entries drawn on it; a parent is
    // already placed when its children come up.
    for (const Drawn& d : skin.all()) {
        if (d.entry->backdrop.empty()) continue;
        auto parent = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) {
            return p.d->entry->name == d.entry->backdrop;
        });
        // The entry belongs to another window.
        if (parent == placed.end()) continue;
        // The looks of one control share backdrop and position, so the first in the manifest is
        // shown and the later ones are skipped.
        bool taken = std::any_of(placed.begin(), placed.end(), [&](const Placed& p) {
            return p.d->entry->backdrop == d.entry->backdrop && p.d->entry->x == d.entry->x &&
                   p.d->entry->y == d.entry->y;
        });
        if (!taken) placed.push_back({&d, parent->x + d.entry->x, parent->y + d.entry->y});
    }
    // The bounds start at the root's origin and grow to hold parts that hang over its edge. With a
    // part at x = -10, x0 is -10 and the root itself is drawn at x = 10.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Placed& p : placed) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + p.d->canvas.width()), y1 = std::max(y1, p.y + p.d->canvas.height());
    }
    Canvas out(x1 - x0, y1 - y0, rgb(0x101215));
    for (const Placed& p : placed) out.draw(p.d->canvas, p.x - x0, p.y - y0);
    return out;
}

Canvas enlarge(const Canvas& c, int factor) {
    Canvas out(c.width() * factor, c.height() * factor);
    // Integer division repeats each source pixel factor times both ways: at factor 3, columns 3 to
    // 5 read source column 1.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.at(x, y) = c.at(x / factor, y / factor);
    return out;
}

// Puts a cursor on grey squares of six pixels, so that both its light and its dark parts stand out
// on the sheet.
Canvas checkered(const Canvas& c) {
    Canvas out(c.width(), c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            out.at(x, y) = ((x / 6 + y / 6) % 2) != 0 ? rgb(0x8a8f96) : rgb(0x6f747b);
    out.draw(c, 0, 0);
    return out;
}

void writeContactSheet(const std::string& path, const Skin& skin, const skin::Fonts& fonts) {
    struct Item {
        std::string label;
        Canvas canvas;
    };
    std::vector<Item> items;
    // Bitmaps wider than 200 without a backdrop are taken for whole windows and shown assembled
    // first; the second loop then lists each resource by itself.
    for (const Drawn& d : skin.all())
        if (d.entry->backdrop.empty() && d.entry->type == "BITMAP" && d.entry->width > 200)
            items.push_back({d.entry->name + " (assembled)", assemble(skin, d)});
    for (const Drawn& d : skin.all()) {
        Canvas c = d.entry->type == "CURSOR" ? checkered(d.canvas) : d.canvas;
        // Judged by the longer side: 63 pixels become 189, while 64 stay as they are.
        if (std::max(c.width(), c.height()) < 64) c = enlarge(c, 3);
        items.push_back({d.entry->name, std::move(c)});
    }
    constexpr int kWidth = 1400, kMargin = 16, kLabel = 18;
    struct Spot {
        int x, y;
    };
    // Places are worked out before anything is drawn, because the sheet's height is known only
    // after the last row.
    std::vector<Spot> spots;
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (const Item& it : items) {
        // A label wider than its picture takes its own width, so it does not run into the next
        // one. The size 11 must match the one used for drawing below.
        int w = std::max(it.canvas.width(), fonts.regular.measure(it.label, 11));
        // The second condition keeps an item too wide for the sheet from starting a new row when
        // it already stands first in one.
        if (x + w > kWidth - kMargin && x > kMargin) {
            x = kMargin;
            y += rowHeight + kLabel + kMargin;
            rowHeight = 0;
        }
        spots.push_back({x, y});
        x += w + kMargin;
        rowHeight = std::max(rowHeight, it.canvas.height());
    }
    Canvas sheet(kWidth, y + rowHeight + kLabel + kMargin, rgb(0x101215));
    for (std::size_t i = 0; i < items.size(); ++i) {
        sheet.draw(items[i].canvas, spots[i].x, spots[i].y);
        fonts.regular.draw(sheet, spots[i].x, spots[i].y + items[i].canvas.height() + 13,
                           items[i].label, 11, rgb(0xb8c0ca));
    }
    platform::PngImage png;
    png.allocate(std::uint32_t(sheet.width()), std::uint32_t(sheet.height()), 3, 8);
    for (int j = 0; j < sheet.height(); ++j)
        for (int i = 0; i < sheet.width(); ++i) {
            const Color& c = sheet.at(i, j);
            const float channels[] = {c.r, c.g, c.b};
            // Clamped before rounding, so the value fits eight bits: 0.5 gives 128, and 1.2 gives
            // 255.
            for (int k = 0; k < 3; ++k)
                png.setSample(
                    std::uint32_t(i), std::uint32_t(j), k,
                    std::uint16_t(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255)));
        }
    std::string error;
    if (!platform::writePng(path, png, error)) throw std::runtime_error(error);
}

void run(const std::string& manifestPath, const std::string& outDir, const std::string& regular,
         const std::string& bold) {
    std::ifstream manifestFile(manifestPath);
    if (!manifestFile) throw std::runtime_error("cannot read " + manifestPath);
    const std::vector<SkinEntry> entries = readSkinManifest(manifestFile);
    Typeface regularFace(regular), boldFace(bold);
    const skin::Fonts fonts{regularFace, boldFace};
    const std::map<std::string, Painter> painters = skinPainters(fonts);
    const std::map<std::string, CursorArt> cursors = cursorArt();

    // Declared after entries, whose elements it points to.
    Skin skin;
    for (const SkinEntry& e : entries) {
        if (e.type == "CURSOR") {
            auto art = cursors.find(e.name);
            if (art == cursors.end()) throw std::runtime_error("no cursor art for " + e.name);
            // A cursor starts from an untouched canvas, not from a backdrop.
            Canvas c(e.width, e.height);
            art->second.paint(c);
            writeFile(outDir + "/" + e.name + ".cur",
                      encodeCursor(c, art->second.hotX, art->second.hotY));
            skin.add(e, std::move(c));
        } else {
            auto painter = painters.find(e.name);
            if (painter == painters.end()) throw std::runtime_error("no painter for " + e.name);
            Canvas c = skin.backdrop(e);
            painter->second(c);
            writeFile(outDir + "/" + e.name + ".dib", encodeDib24(c));
            skin.add(e, std::move(c));
        }
    }
    // Each entry has found its art above, so as long as no name is listed twice, equal counts mean
    // that no art is left over. The check comes after the files are written; a failure leaves them
    // there without a contact sheet.
    if (entries.size() != painters.size() + cursors.size())
        throw std::runtime_error("skin art exists for resources the manifest does not list");
    writeContactSheet(outDir + "/skin-contact-sheet.png", skin, fonts);
}

} // namespace

int main(int argc, char** argv) {
    // Answers 2 for wrong usage and 1 for a failed run, so a build can tell them apart.
    if (argc != 5) {
        std::cerr << "usage: skingen MANIFEST OUT_DIR REGULAR_FONT BOLD_FONT\n";
        return 2;
    }
    try {
        run(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
        std::cerr << "skingen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
