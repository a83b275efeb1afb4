// Helpers of the host tests: scratch folders, generated images, the test plug-in and the
// program run as a child process.
#pragma once

#include "host/Image.h"
#include "host/PluginHost.h"
#include "host/PluginModule.h"
#include "support/TempDir.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace hosttest {

// A fresh folder under the test temporary directory, removed with its content at destruction.
using ScratchDir = testsupport::TempDir;
using testsupport::readText;
using testsupport::writeText;

// An image whose every sample differs from its neighbours, within the mode's range.
host::Image patternImage(int mode, int32_t width, int32_t height, int extraPlanes = 0);

// The blob the test plug-in records and plays: its ID bytes reversed, then the text.
std::string testBlob(const std::string& text);

// The test plug-in, loaded once for the process.
host::PluginModule& testPlugin();

std::vector<std::string> readLines(const std::string& path);
// The lines of a program's output: its newlines.
int lineCount(const std::string& text);

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
    bool timedOut = false;
    // The most memory the program held at once (its peak resident size). The kernel counts the
    // peak of the process that started it, up to the start, as the program's: a figure is the
    // program's own only above ownPeakBytes().
    uint64_t peakBytes = 0;
};
// The most memory this process has held at once so far.
uint64_t ownPeakBytes();
// What a started program finds other than its usual standard input, standard output and error
// going to files, and the test's working folder: the descriptors listed closed, as a shell's
// `2>&-` leaves them; standard output or error on a descriptor of the caller's (a pipe's write
// end, say) in place of its file; another working folder.
struct ProgramSetUp {
    std::vector<int> closed;
    int output = -1;
    int error = -1;
    std::string folder;

    static ProgramSetUp closing(std::vector<int> descriptors);
    // Standard output, and standard error too unless `error` is given, on the descriptor.
    static ProgramSetUp writingTo(int output, int error = -2);
    static ProgramSetUp workingIn(const std::string& folder);
};
// Runs tintora with args as a child process; one still running after `seconds` is killed and
// counts as timed out.
ProgramRun runProgram(const std::vector<std::string>& args, double seconds = 600,
                      const ProgramSetUp& setUp = {});
// Starts tintora with args, its standard output and error going to the files (unless the
// set-up says otherwise); answers the child's process id, or 0 when it could not be started.
pid_t startProgram(const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath, const ProgramSetUp& setUp = {});
// Waits for a program that startProgram started (bounded as runProgram is) and reads what it
// wrote; an exit by a signal reads as 128 plus the signal's number, as a shell reports it.
ProgramRun waitForProgram(pid_t pid, const std::string& outPath, const std::string& errPath,
                          double seconds = 600);
// A new name for the files of one program's standard output and error: BASE.out and BASE.err.
std::string programOutputBase();

} // namespace hosttest
