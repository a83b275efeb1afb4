/*
 * Turns a DialogTemplate into the byte layout of a dialog resource and back, as little-endian
 * 16-bit units with each item starting on a multiple of 4 bytes. Writer appends the fields; Reader
 * takes them in the same order, so the two functions must change together. The menu, the dialog
 * class and an item's creation data are read past but not kept, so parsing and writing again drops
 * them.
 */
#include "platform/DialogTemplate.h"

namespace platform {

namespace {

// Bounds-checked reading with a failure that sticks: once ok_ is false, reads return 0 and nothing
// sets it back, so a caller may read many fields and check ok() afterwards.
class Reader {
public:
    Reader(const uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool ok() const { return ok_; }
    std::size_t offset() const { return offset_; }

    void seek(std::size_t offset) {
        if (offset > size_)
            ok_ = false;
        else
            offset_ = offset;
    }
    // Relative to the start of the bytes, not to their address: 26 becomes 28, and 28 stays.
    void alignTo4() { seek((offset_ + 3) & ~std::size_t(3)); }

    uint16_t u16() {
        // offset_ never exceeds size_, so the subtraction cannot wrap.
        if (!ok_ || size_ - offset_ < 2) {
            ok_ = false;
            return 0;
        }
        const uint16_t v = uint16_t(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
        return v;
    }
    uint32_t u32() {
        // A statement of its own, because the operands of | have no fixed order of evaluation and
        // the low half must be read first.
        const uint32_t low = u16();
        return low | uint32_t(u16()) << 16;
    }
    int s16() { return int16_t(u16()); }

    std::u16string text() {
        std::u16string s;
        for (uint16_t c = u16(); ok_ && c != 0; c = u16()) s.push_back(char16_t(c));
        return s;
    }
    // A field that is empty (0), an ordinal (0xFFFF, value) or a text.
    void nameOrOrdinal(uint16_t& ordinal, std::u16string& name) {
        ordinal = 0;
        name.clear();
        const uint16_t first = u16();
        if (first == 0) return;
        if (first == 0xFFFF) {
            ordinal = u16();
            return;
        }
        // The unit read to tell the cases apart is already the text's first character; text()
        // reads the rest.
        name.push_back(char16_t(first));
        name += text();
    }

private:
    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

class Writer {
public:
    // Keeps the low 16 bits, so a coordinate of -1 is stored as 0xFFFF and s16() reads it back as
    // -1.
    void u16(uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        u16(0);
    }
    void alignTo4() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }

    std::vector<uint8_t> bytes;
};

} // namespace

std::vector<uint8_t> writeDialogTemplate(const DialogTemplate& templ) {
    Writer out;
    out.u32(templ.style);
    out.u32(templ.exStyle);
    out.u16(uint32_t(templ.items.size()));
    for (int v : {templ.x, templ.y, templ.cx, templ.cy}) out.u16(uint32_t(v));
    out.u16(0); // no menu
    out.u16(0); // the dialog class
    out.text(templ.title);
    for (const DialogItem& item : templ.items) {
        // With the title "A" the header ends at byte 26, so two zero bytes precede the first item.
        out.alignTo4();
        out.u32(item.style);
        out.u32(item.exStyle);
        for (int v : {item.x, item.y, item.cx, item.cy}) out.u16(uint32_t(v));
        out.u16(uint32_t(item.id));
        if (item.classAtom != 0) {
            out.u16(0xFFFF);
            out.u16(item.classAtom);
        } else {
            out.text(item.className);
        }
        out.text(item.text);
        out.u16(0); // no creation data
    }
    // A member of a local is not moved implicitly; a plain return would copy the bytes.
    return std::move(out.bytes);
}

bool parseDialogTemplate(const void* bytes, std::size_t size, DialogTemplate& out) {
    if (bytes == nullptr) return false;
    Reader in(static_cast<const uint8_t*>(bytes), size);
    out = DialogTemplate();
    out.style = in.u32();
    out.exStyle = in.u32();
    const int count = in.u16();
    out.x = in.s16();
    out.y = in.s16();
    out.cx = in.s16();
    out.cy = in.s16();
    uint16_t ordinal = 0;
    std::u16string name;
    in.nameOrOrdinal(ordinal, name); // menu: not used by dialogs here
    in.nameOrOrdinal(ordinal, name); // class: always the dialog class
    out.title = in.text();
    // Stops at the first failed read, so a count larger than the data holds adds at most one
    // incomplete item.
    for (int i = 0; i < count && in.ok(); ++i) {
        in.alignTo4();
        DialogItem item;
        item.style = in.u32();
        item.exStyle = in.u32();
        item.x = in.s16();
        item.y = in.s16();
        item.cx = in.s16();
        item.cy = in.s16();
        item.id = in.u16();
        in.nameOrOrdinal(item.classAtom, item.className);
        uint16_t textOrdinal = 0;
        in.nameOrOrdinal(textOrdinal, item.text);
        const uint16_t extra = in.u16();
        in.seek(in.offset() + extra);
        out.items.push_back(std::move(item));
    }
    return in.ok();
}

} // namespace platform
