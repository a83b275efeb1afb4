// The state file's content: the parameter blobs of the four configuration slots, their names
// and the reset text, as the value set that writes them as one text and reads them back.
#pragma once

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
