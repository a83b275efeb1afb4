// Value-set text: every kind of value, named and unnamed, fixed and pointer-bound, nested.
#include "foundation/ValueSet.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t first = 1, gain = 2, watched = 3, inner = 4;
    char fixed[16] = "fixed";
    char* grown = nullptr;
    unsigned char bytes[8] = {1, 2, 3};
    void* grownBytes = nullptr;
    {
        cValueSet set;
        set.addInt(&first);
        set.addInt(&gain, "Gain");
        set.watchInt(&watched);
        set.addString(fixed, sizeof fixed);
        set.addStringPtr(&grown, 0, "Name");
        set.addBinary(bytes, sizeof bytes);
        set.addBinaryPtr(&grownBytes, 0, "Blob");
        auto* nested = new cValueSet();
        nested->addInt(&inner);
        set.add(nested);

        const char* position = text.c_str();
        int32_t index = 0;
        set.parse(text.c_str(), position, index);
        // The position stays inside the text and its end.
        if (position < text.c_str() || position > text.c_str() + std::strlen(text.c_str()))
            std::abort();
        if (fixed[sizeof fixed - 1] != '\0') std::abort();
        // What the set writes fits the size it gives, and reads back to the same values.
        int32_t length = 0;
        std::unique_ptr<char[]> written = set.toNewText(length);
        if (std::strlen(written.get()) > std::size_t(length)) std::abort();
        const int32_t firstRead = first, gainRead = gain, innerRead = inner;
        const std::string fixedRead = fixed;
        position = written.get();
        index = 0;
        set.parse(written.get(), position, index);
        if (first != firstRead || gain != gainRead || inner != innerRead || fixedRead != fixed)
            std::abort();
    }
    delete[] grown;
    delete[] static_cast<char*>(grownBytes);
    return 0;
}
