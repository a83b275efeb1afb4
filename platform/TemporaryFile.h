// Image files are written beside their target and renamed over it, so that a failed write keeps
// whatever file was there, and a file or link that already has the temporary's name is never
// written through.
#pragma once

#include <string>

namespace platform {

// A new file to write the content of `path` into (createTemporaryBeside, with the permissions
// a new file gets): its descriptor, with its name in temporary; -1 with one line in error
// ("PATH: reason") when none can be made.
int createTemporaryFor(const std::string& path, std::string& temporary, std::string& error);

// When ok, renames temporary to path (false with error set when that fails); otherwise, and
// after a failed rename, removes the temporary. Answers whether path now holds the new file.
bool commitTemporary(const std::string& temporary, const std::string& path, bool ok,
                     std::string& error);

} // namespace platform
