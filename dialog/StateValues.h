// The state file's content: the parameter blobs of the four configuration slots, their names
// and the reset text, as the value set that writes them as one text and reads them back.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class cValueSet;

constexpr int kStateSlotCount = 4;
constexpr std::size_t kStateTextCapacity = 10000; // a slot text or the reset text
constexpr std::size_t kStateNameCapacity = 50;    // a slot name, terminator included

// The slot texts and the slot names as unnamed strings ("Parameter" 0 to 7), then the reset
// text as "resetScripting", bound to the given buffers of the capacities above.
std::unique_ptr<cValueSet> makeStateValues(char* const slotTexts[kStateSlotCount],
                                           char* const slotNames[kStateSlotCount], char* resetText);
// The set's text as the state file holds it.
std::string stateTextOf(cValueSet& values);
// Reads a state file's text into the set. False when the text does not read back whole:
// writing the set now would not give that text back.
bool readStateText(cValueSet& values, const std::string& text);

// Copies the text into a buffer of that capacity, cut to fit with its terminator.
void copyStateText(char* buffer, std::size_t capacity, const std::string& text);

// The nine values in the order of the file: the slot texts, the slot names, the reset text.
using StateEntries = std::array<std::string, 2 * kStateSlotCount + 1>;

// The nine values of the slot texts, the slot names and the reset text, in the file's order.
StateEntries stateEntriesOf(const char* const slotTexts[kStateSlotCount],
                            const char* const slotNames[kStateSlotCount], const char* resetText);

// The state file's values in buffers of their own, bound to their value set.
struct cStateBuffers {
    char texts[kStateSlotCount][kStateTextCapacity] = {};
    char names[kStateSlotCount][kStateNameCapacity] = {};
    char reset[kStateTextCapacity] = {};
    std::unique_ptr<cValueSet> values;

    // Every name starts as emptyName, cut to fit.
    explicit cStateBuffers(const std::string& emptyName);
    ~cStateBuffers();
    cStateBuffers(const cStateBuffers&) = delete;
    cStateBuffers& operator=(const cStateBuffers&) = delete;

    // Sets entry i (in the order of StateEntries), cut to fit with its terminator.
    void setEntry(std::size_t i, const std::string& text);
    StateEntries entries() const;
};

// Which of the nine values a run set since it last wrote the file, in the same order.
using StateMarks = std::array<bool, 2 * kStateSlotCount + 1>;

// A run's changes put into the state file's text as it stands (empty for no file): each value
// that the run set, or that differs between `written` (as the run last read or wrote the file)
// and `now`, takes the run's value; every other value stays as the text has it, and names the
// text lacks are emptyName. False when the standing text did not read back whole.
bool mergeStateText(const std::string& standing, const StateEntries& written,
                    const StateEntries& now, const StateMarks& set, const std::string& emptyName,
                    std::string& merged);
