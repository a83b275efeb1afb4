// In-memory dialog templates: a header, the title, then one item per control, each item
// starting at a multiple of 4 bytes. All fields little-endian; texts UTF-16, 0-terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

#pragma pack(push, 2)
// At offset 0 of a template; the menu (0: none) follows at 18, the class (0: the dialog
// class) at 20, the title at 22.
struct DialogTemplateHeader {
    uint32_t style;
    uint32_t exStyle;
    uint16_t itemCount;
    int16_t x, y, cx, cy; // dialog units
};
// At the start of each item; 0xFFFF and the class atom follow at 18, the text at 22, then a
// 16-bit count of creation bytes.
struct DialogItemTemplate {
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    uint16_t id;
};
#pragma pack(pop)
static_assert(sizeof(DialogTemplateHeader) == 18, "header fields end where the menu starts");
static_assert(sizeof(DialogItemTemplate) == 18, "item fields end where the class starts");

struct DialogItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    uint16_t classAtom = 0; // 0 when the class is given by name
    std::u16string className;
    std::u16string text;
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string title;
    std::vector<DialogItem> items;
};

// False when the bytes end before the template does.
bool parseDialogTemplate(const void* bytes, std::size_t size, DialogTemplate& out);
// The bytes that parse back into `templ` (no menu, the dialog class, no creation data).
std::vector<uint8_t> writeDialogTemplate(const DialogTemplate& templ);

// Dialog units to pixels, for a dialog font whose average character is 6 x 13 pixels.
constexpr int dialogUnitsToPixelsX(int units) {
    return units * 6 / 4;
}
constexpr int dialogUnitsToPixelsY(int units) {
    return units * 13 / 8;
}

} // namespace platform
