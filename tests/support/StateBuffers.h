// The state file's content in fixed buffers with its value set, as a plug-in binds it, for
// tests and fuzz targets that read state texts without a plug-in.
#pragma once

#include "dialog/StateValues.h"
#include "foundation/ValueSet.h"

#include <cstring>
#include <memory>

namespace testsupport {

struct StateBuffers {
    char texts[kStateSlotCount][kStateTextCapacity] = {};
    char names[kStateSlotCount][kStateNameCapacity] = {};
    char reset[kStateTextCapacity] = {};
    std::unique_ptr<cValueSet> values;

    // Every name starts as the empty-slot text.
    StateBuffers() {
        char* textPointers[kStateSlotCount];
        char* namePointers[kStateSlotCount];
        for (int i = 0; i < kStateSlotCount; ++i) {
            textPointers[i] = texts[i];
            namePointers[i] = names[i];
            std::strcpy(names[i], "available");
        }
        values = makeStateValues(textPointers, namePointers, reset);
    }
};

} // namespace testsupport
