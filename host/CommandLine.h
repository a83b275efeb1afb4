// The host program's commands: list, apply and about.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

// Runs one command (args without the program name). Results go to out, problems to err as one
// line each. Answers the exit code: 0 done, 1 failed, 2 bad command line, 3 cancelled in the
// dialog.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace host
