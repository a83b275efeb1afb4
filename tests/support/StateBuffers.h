// The state file's content in fixed buffers with its value set, as a plug-in binds it, for
// tests and fuzz targets that read state texts without a plug-in.
#pragma once

#include "dialog/StateValues.h"
#include "foundation/ValueSet.h"

namespace testsupport {

// Every name starts as the empty-slot text.
struct StateBuffers : cStateBuffers {
    StateBuffers() : cStateBuffers("available") {}
};

} // namespace testsupport
