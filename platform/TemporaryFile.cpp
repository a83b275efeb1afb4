#include "platform/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

std::string temporaryPathFor(const std::string& path) {
    return path + ".part";
}

bool commitTemporary(const std::string& temporary, const std::string& path, bool ok,
                     std::string& error) {
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

} // namespace platform
