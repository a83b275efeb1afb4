// Gives every test program the build and source folders in its environment, unless the caller
// set them already: tests find fixtures and write screenshots through them.
#include <cstdlib>

namespace {
const bool environmentSet = [] {
    setenv("TINTORA_BUILD_DIR", TINTORA_BUILD_DIR_PATH, 0);
    setenv("TINTORA_SOURCE_DIR", TINTORA_SOURCE_DIR_PATH, 0);
    return true;
}();
} // namespace
