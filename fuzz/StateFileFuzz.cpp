// State files: the four slot texts and names and the reset text, read as a plug-in reads its
// state file.
#include "tests/support/StateBuffers.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::StateBuffers state;
    const std::string text(reinterpret_cast<const char*>(data), size);
    readStateText(*state.values, text);
    // Every buffer keeps its terminator within its capacity.
    for (int i = 0; i < kStateSlotCount; ++i) {
        if (std::memchr(state.texts[i], 0, kStateTextCapacity) == nullptr ||
            std::memchr(state.names[i], 0, kStateNameCapacity) == nullptr)
            std::abort();
    }
    if (std::memchr(state.reset, 0, kStateTextCapacity) == nullptr) std::abort();
    // What was read is written, and that reads back whole.
    if (!readStateText(*state.values, stateTextOf(*state.values))) std::abort();
    return 0;
}
