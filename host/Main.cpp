// tintora: the plug-in host program.
#include "host/CommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::runCommandLine(args, std::cout, std::cerr);
}
