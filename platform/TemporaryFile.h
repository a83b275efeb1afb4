// Image files are written beside their target and renamed over it, so that a failed write keeps
// whatever file was there.
#pragma once

#include <string>

namespace platform {

std::string temporaryPathFor(const std::string& path);

// When ok, renames temporary to path (false with error set when that fails); otherwise, and
// after a failed rename, removes the temporary. Answers whether path now holds the new file.
bool commitTemporary(const std::string& temporary, const std::string& path, bool ok,
                     std::string& error);

} // namespace platform
