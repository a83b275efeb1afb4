// Starting other programs: the shell's open of a document or address, and a command run as an
// argument vector. Programs are started directly, never through a command interpreter, and are
// not waited for: the caller goes on while the program runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (searched on PATH when it holds no "/") with the whole vector as its
// arguments; false when it cannot be started (no such program, or the system refused).
using ProcessStarter = std::function<bool(const std::vector<std::string>& argv)>;

bool startProcess(const std::vector<std::string>& argv);

// The shell's open: the desktop's handler for the target ("xdg-open TARGET").
bool shellOpen(const std::string& target);

// Switch for tests: the starter of every later process (an empty one restores the real one);
// answers the one it replaces.
ProcessStarter setProcessStarter(ProcessStarter starter);

// The words of a command line: blanks and tabs separate words, double quotes group them (the
// quotes themselves are dropped); no other character is special.
std::vector<std::string> splitCommandWords(const std::string& command);

} // namespace platform
