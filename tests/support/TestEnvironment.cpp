// Gives every test program the build and source folders in its environment, unless the caller
// set them already: tests find fixtures and write screenshots through them. A program also gets
// a settings folder of its own, removed when it ends, so that whatever it writes to the settings
// store, up to the store's last write at exit, never reaches the user's own settings.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class OwnSettingsFolder {
public:
    OwnSettingsFolder() {
        if (std::getenv("TINTORA_REGISTRY_DIR") != nullptr) return;
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary ? temporary : "/tmp") + "/tintora-settings-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        owner_ = ::getpid();
        ::setenv("TINTORA_REGISTRY_DIR", folder_.c_str(), 1);
    }
    // Made before the store's objects, so gone after their last write; a forked copy of the
    // program leaves it to the program.
    ~OwnSettingsFolder() {
        std::error_code ignored;
        if (!folder_.empty() && ::getpid() == owner_) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
    pid_t owner_ = 0;
};

const bool environmentSet = [] {
    setenv("TINTORA_BUILD_DIR", TINTORA_BUILD_DIR_PATH, 0);
    setenv("TINTORA_SOURCE_DIR", TINTORA_SOURCE_DIR_PATH, 0);
    return true;
}();
const OwnSettingsFolder settingsFolder;

} // namespace
