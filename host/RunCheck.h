// What a run of apply needs, known from IN's header before any pixel is read: the image in the
// run's mode, an output format that can hold it, and the memory for it all.
#pragma once

#include "host/ImageHeader.h"

#include <cstdint>
#include <string>

namespace host {

// The memory a run is counted beside its images: the program and plug-in, the plug-in's tiles
// and working blocks, the decoders' buffers.
constexpr uint64_t kRunAllowance = uint64_t(32) << 20;
// A dialog's windows and previews beside that: sized by the screen, not by the image.
constexpr uint64_t kDialogAllowance = uint64_t(32) << 20;

// The most memory this process may use from now on, and the bound that gives it.
struct ProcessMemory {
    uint64_t bytes = UINT64_MAX;
    std::string bound; // in words: "the physical memory", "the control group's limit"...
};

// The least of the physical memory and the control group's limit (each less what the process
// holds) and the room left under RLIMIT_AS and RLIMIT_DATA. `root` is the folder where proc/ and
// sys/ are found: "" for the system's own.
ProcessMemory processMemory(const std::string& root = "");

// The memory limit of the process's control group: the least memory.max (cgroup v2) or
// memory.limit_in_bytes (v1) from its group up to the top of the hierarchy; UINT64_MAX when
// none is set or the files cannot be read.
uint64_t controlGroupLimit(const std::string& root = "");

struct RunPlan {
    int mode = -1; // the mode presented (--mode); -1: the file's own
    std::string outPath;
    bool dialog = false;
    uint64_t maxMemory = 0; // --max-memory: the memory the run may take; 0: processMemory()
};

// A size as --max-memory takes it: a whole number of bytes, or of kB, MB, GB or TB with k, M, G
// or T after it (powers of 1000, as the messages count). False for anything else or 0.
bool parseByteCount(const std::string& text, uint64_t& bytes);

// The most the run holds at once: the largest of reading (the image as the file gives it, and
// beside it the reader's own buffers or, later, a second copy to turn it upright), converting
// it to the mode (both images), running the plug-in (the image and the untouched copy it reads
// from) and writing OUT (the image and the output format's copies), with the allowances beside
// it.
uint64_t runNeed(const ImageHeader& header, const RunPlan& plan);

// False with one line in error for a run that cannot be carried out: an image in the run's mode
// larger than the host holds, an output format that cannot hold it, or a need above the memory
// the process may use (both figures named).
bool checkRun(const ImageHeader& header, const RunPlan& plan, std::string& error);

} // namespace host
