// The host's scripting descriptors: keyed values stored in a handle, read and written by the
// plug-in through the descriptor procs.
#pragma once

#include "hostapi/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class Descriptors {
public:
    static hostapi::ReadDescriptorProcs* readProcs();
    static hostapi::WriteDescriptorProcs* writeProcs();

    // A new descriptor (a host handle) holding text and a terminating NUL under key.
    static hostapi::HostHandle makeText(uint32_t key, const std::string& text);
    // The text under key up to its first NUL; false when the descriptor is not the host's or
    // holds no text under key.
    static bool findText(hostapi::HostHandle descriptor, uint32_t key, std::string& text);
    // Tokens opened and not closed yet (a plug-in that forgets to close leaks them).
    static std::size_t openTokens();
};

} // namespace host
