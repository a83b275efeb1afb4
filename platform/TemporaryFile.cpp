#include "platform/TemporaryFile.h"

#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

int createTemporaryFor(const std::string& path, std::string& temporary, std::string& error) {
    const int fd = createTemporaryBeside(path, 0666, temporary);
    if (fd < 0) error = path + ": " + std::strerror(errno);
    return fd;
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
