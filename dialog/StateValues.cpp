#include "dialog/StateValues.h"

#include "foundation/ValueSet.h"

std::unique_ptr<cValueSet> makeStateValues(char* const slotTexts[kStateSlotCount],
                                           char* const slotNames[kStateSlotCount],
                                           char* resetText) {
    auto set = std::make_unique<cValueSet>();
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
    runningParameterIndex() = 0;
    values.parse(text.c_str(), position, runningParameterIndex());
    return text.empty() || stateTextOf(values) == text;
}
