// Builds one in-memory dialog template: a header with the title, then the items, each at a
// multiple of 4 bytes. Fields not set by the caller are 0.
#pragma once

#include "platform/DialogTemplate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class cDynamicDlgCreation {
public:
    // No title and no items.
    cDynamicDlgCreation();
    // `count` items; the title may be null; classAtoms and texts (UTF-8, may be null) hold
    // `count` entries each.
    cDynamicDlgCreation(int count, const char* title, const uint16_t* classAtoms,
                        const char* const* texts);
    ~cDynamicDlgCreation();
    cDynamicDlgCreation(const cDynamicDlgCreation&) = delete;
    cDynamicDlgCreation& operator=(const cDynamicDlgCreation&) = delete;

    // The header with its item count filled in; the caller sets style, extended style,
    // position and size.
    platform::DialogTemplateHeader* getTemplate();
    // The i-th item, or null when i is not below the count; the caller sets its style,
    // extended style, position, size and id.
    platform::DialogItemTemplate* getItem(int i);

    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(buffer.get()); }
    std::size_t size() const { return byteCount; }

private:
    void build(const char* title, const char* const* texts);

    std::unique_ptr<uint32_t[]> buffer; // whole 32-bit words keep the items aligned
    std::size_t byteCount = 0;
    std::vector<platform::DialogItemTemplate*> items;
    const uint16_t* classAtoms = nullptr;
    int count = 0;
};
