/*
 * Binds nine character buffers to one value set, so that writing the set gives the state file's
 * text and parsing a text fills the buffers. cStateBuffers owns such a group; mergeStateText fills
 * one from the standing text, lays the run's entries over it and writes the set out again.
 * makeStateValues, setEntry and stateEntriesOf share one entry order and must change together.
 */
#include "dialog/StateValues.h"

#include "foundation/ValueSet.h"

#include <algorithm>
#include <cstring>

void copyStateText(char* buffer, std::size_t capacity, const std::string& text) {
    // One byte is kept for the terminator: at a capacity of 50, a text of 60 characters is cut to
    // 49. The capacity must be at least 1, because 0 - 1 wraps to the largest size_t.
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::unique_ptr<cValueSet> makeStateValues(char* const slotTexts[kStateSlotCount],
                                           char* const slotNames[kStateSlotCount],
                                           char* resetText) {
    auto set = std::make_unique<cValueSet>();
    // The set is bound to the caller's buffers, so they must stay alive as long as it is used.
    for (int i = 0; i < kStateSlotCount; ++i) set->addString(slotTexts[i], kStateTextCapacity);
    for (int i = 0; i < kStateSlotCount; ++i) set->addString(slotNames[i], kStateNameCapacity);
    set->addString(resetText, kStateTextCapacity, "resetScripting");
    return set;
}

std::string stateTextOf(cValueSet& values) {
    int32_t length = 0;
    std::unique_ptr<char[]> text = values.toNewText(length);
    return std::string(text.get());
}

bool readStateText(cValueSet& values, const std::string& text) {
    const char* position = text.c_str();
    // The index is shared between calls, so it goes back to 0 before each parse.
    runningParameterIndex() = 0;
    values.parse(text.c_str(), position, runningParameterIndex());
    // Writing the set again and comparing shows whether anything was lost; an empty text counts as
    // whole.
    return text.empty() || stateTextOf(values) == text;
}

// --- cStateBuffers ---

cStateBuffers::cStateBuffers(const std::string& emptyName) {
    char* textPointers[kStateSlotCount];
    char* namePointers[kStateSlotCount];
    for (int i = 0; i < kStateSlotCount; ++i) {
        textPointers[i] = texts[i];
        namePointers[i] = names[i];
        copyStateText(names[i], kStateNameCapacity, emptyName);
    }
    values = makeStateValues(textPointers, namePointers, reset);
}

cStateBuffers::~cStateBuffers() = default;

void cStateBuffers::setEntry(std::size_t i, const std::string& text) {
    // Entries 0 to 3 are texts, 4 to 7 names, and any higher index is the reset text: entry 5 goes
    // to names[1].
    const std::size_t slots = kStateSlotCount;
    if (i < slots)
        copyStateText(texts[i], kStateTextCapacity, text);
    else if (i < 2 * slots)
        copyStateText(names[i - slots], kStateNameCapacity, text);
    else
        copyStateText(reset, kStateTextCapacity, text);
}

StateEntries stateEntriesOf(const char* const slotTexts[kStateSlotCount],
                            const char* const slotNames[kStateSlotCount], const char* resetText) {
    StateEntries entries;
    for (std::size_t i = 0; i < kStateSlotCount; ++i) {
        entries[i] = slotTexts[i];
        entries[kStateSlotCount + i] = slotNames[i];
    }
    entries.back() = resetText;
    return entries;
}

StateEntries cStateBuffers::entries() const {
    const char* t[kStateSlotCount];
    const char* n[kStateSlotCount];
    for (std::size_t i = 0; i < kStateSlotCount; ++i) t[i] = texts[i], n[i] = names[i];
    return stateEntriesOf(t, n, reset);
}

bool mergeStateText(const std::string& standing, const StateEntries& written,
                    const StateEntries& now, const StateMarks& set, const std::string& emptyName,
                    std::string& merged) {
    // About 50 KB: not on the stack.
    auto state = std::make_unique<cStateBuffers>(emptyName);
    // The standing text must be read first, or parsing it would overwrite the run's entries.
    const bool whole = readStateText(*state->values, standing);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (set[i] || now[i] != written[i]) state->setEntry(i, now[i]);
    merged = stateTextOf(*state->values);
    return whole;
}
