// tintora: the plug-in host program.
#include "host/CommandLine.h"
#include "platform/TemporaryFile.h"

#include <iostream>

int main(int argc, char** argv) {
    // A run cut short by a signal leaves no temporaries; a write beyond the file size limit
    // fails with its reason instead of ending the program.
    platform::installSignalCleanup();
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::runCommandLine(args, std::cout, std::cerr);
}
