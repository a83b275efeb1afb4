// tintora: the plug-in host program.
#include "host/CommandLine.h"
#include "host/JpegScans.h"
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Descriptors 0, 1 and 2 that the caller left closed get the null device before anything else
// is opened: a file opened later would take the number, and a message meant for standard error
// would be written into it.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, since those below it are open.
        if (::open("/dev/null", O_RDWR) == fd) continue;
        static const char refusal[] = "tintora: cannot open /dev/null for a closed descriptor\n";
        if (fd < 2) {
            const ssize_t ignored = ::write(2, refusal, sizeof refusal - 1);
            (void)ignored;
        }
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    // A run cut short by a signal leaves no temporaries; a write beyond the file size limit
    // fails with its reason instead of ending the program.
    platform::installSignalCleanup();
    // libtiff bounds a JPEG strip's scans by a number from the environment, reading one fewer
    // (99 unless it is set). The reader judges every strip's scans from their headers first, by
    // the bound a JPEG file is read with: libtiff's is set above it, and a strip of as many
    // scans as a JPEG file may have is read alike, whatever the environment said.
    ::setenv("LIBTIFF_JPEG_MAX_ALLOWED_SCAN_NUMBER",
             std::to_string(host::kMaxJpegScans + 1).c_str(), 1);
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::runCommandLine(args, std::cout, std::cerr);
}
