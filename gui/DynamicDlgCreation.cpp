/*
 * Lays out a dialog template in a single zeroed block. Construction does all the work in two
 * passes: it adds up the space for title and items, then places them one behind the other. The
 * accessors hand out pointers into that block, so these are valid only as long as the object
 * lives.
 */
#include "gui/DynamicDlgCreation.h"

#include "platform/Utf.h"

#include <new>
#include <string>

namespace {

void put16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

// Writes the text and its terminator; answers the offset behind them.
std::size_t putText(uint8_t* base, std::size_t offset, const std::u16string& text) {
    for (char16_t c : text) {
        put16(base + offset, uint16_t(c));
        offset += 2;
    }
    put16(base + offset, 0);
    return offset + 2;
}

std::u16string wide(const char* utf8) {
    return utf8 != nullptr ? platform::utf8ToUtf16(utf8) : std::u16string();
}

} // namespace

cDynamicDlgCreation::cDynamicDlgCreation() {
    build(nullptr, nullptr);
}

cDynamicDlgCreation::cDynamicDlgCreation(int n, const char* title, const uint16_t* atoms,
                                         const char* const* texts)
    : classAtoms(atoms), count(n > 0 ? n : 0) {
    build(title, texts);
}

cDynamicDlgCreation::~cDynamicDlgCreation() = default;

void cDynamicDlgCreation::build(const char* title, const char* const* texts) {
    const std::u16string titleText = wide(title);
    std::vector<std::u16string> itemTexts;
    for (int i = 0; i < count; ++i)
        itemTexts.push_back(wide(texts != nullptr ? texts[i] : nullptr));

    // An upper bound that leaves room for alignment. Title "Hi" and one item "OK" reserve 30 + 36
    // = 66 bytes, while the layout ends at 58; the rest stays 0.
    byteCount = 24 + 2 * (titleText.size() + 1);
    for (const std::u16string& t : itemTexts) byteCount += 32 + 2 * t.size();
    const std::size_t words = (byteCount + 3) / 4;
    // The trailing parentheses zero the words, which the menu, class and creation data fields rely
    // on because they are never written.
    buffer.reset(new uint32_t[words]());
    uint8_t* base = reinterpret_cast<uint8_t*>(buffer.get());

    auto* header = new (base) platform::DialogTemplateHeader{};
    header->itemCount = uint16_t(count);
    // Menu (18) and class (20) stay 0: none, and the dialog class.
    std::size_t offset = putText(base, 22, titleText);
    for (int i = 0; i < count; ++i) {
        // Rounds up to a multiple of 4: a title "A" ends at 26, so the first item starts at 28.
        offset = (offset + 3) & ~std::size_t(3);
        items.push_back(new (base + offset) platform::DialogItemTemplate{});
        // In the template format 0xFFFF says that a class atom follows instead of a class name.
        put16(base + offset + 18, 0xFFFF);
        put16(base + offset + 20, classAtoms != nullptr ? classAtoms[i] : 0);
        offset = putText(base, offset + 22, itemTexts[std::size_t(i)]);
        offset += 2; // no creation data
    }
}

platform::DialogTemplateHeader* cDynamicDlgCreation::getTemplate() {
    return std::launder(reinterpret_cast<platform::DialogTemplateHeader*>(buffer.get()));
}

platform::DialogItemTemplate* cDynamicDlgCreation::getItem(int i) {
    if (i < 0 || i >= count) return nullptr;
    return items[std::size_t(i)];
}
