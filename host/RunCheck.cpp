/*
 * Estimates a run's memory and refuses the run when the process may not use that much. checkRun
 * first asks whether the host and the output format can take the image, then compares runNeed with
 * --max-memory or, without it, with processMemory. That function takes the least of several
 * bounds, one of them from controlGroupLimit, which matches the process's groups with the mounted
 * hierarchies. A limit that is unset or unreadable counts as UINT64_MAX, so it never causes a
 * refusal.
 */
#include "host/RunCheck.h"

#include "host/Image.h"
#include "host/ImageFile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {

namespace {

// One line of a small system file, or "" when it cannot be read.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// Adjacent separators give an empty word, which keeps the later fields at their places.
std::vector<std::string> words(const std::string& line, char separator = ' ') {
    std::vector<std::string> all;
    std::stringstream in(line);
    for (std::string word; std::getline(in, word, separator);) all.push_back(word);
    return all;
}

// A path as mountinfo writes it: spaces, tabs, newlines and backslashes as octal escapes.
std::string unescaped(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Three octal digits must follow, so "\040" becomes a space; any other backslash is kept
        // as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                plain += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// A limit file's value: bytes, or UINT64_MAX for "max", an empty or unreadable file.
uint64_t limitValue(const std::string& path) {
    const std::string text = firstLine(path);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return UINT64_MAX;
    // Only digits get here, which keeps out signs that stoull would accept; what it can still
    // throw for is a figure too large for 64 bits.
    try {
        return std::stoull(text);
    } catch (...) {
        return UINT64_MAX;
    }
}

// The least limit in `file` from the group's folder up to the hierarchy's mount point.
uint64_t leastAlongPath(const std::string& mountPoint, std::string group, const char* file) {
    uint64_t least = UINT64_MAX;
    // A limit on a parent group binds its children too. For "/a/b" this reads the file in /a/b,
    // then in /a, then at the mount point itself, where group is empty.
    for (;;) {
        least = std::min(least, limitValue(mountPoint + group + "/" + file));
        const std::size_t slash = group.rfind('/');
        if (group.empty() || slash == std::string::npos) return least;
        group.erase(slash);
    }
}

// From /proc/self/status: the figure of `key` ("VmRSS:"), in bytes; 0 when not there.
uint64_t statusBytes(const std::vector<std::string>& status, const std::string& key) {
    for (const std::string& line : status)
        if (line.compare(0, key.size(), key) == 0) {
            // The file counts in units of 1024 bytes: "VmRSS: 2048 kB" gives 2097152.
            std::istringstream in(line.substr(key.size()));
            uint64_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
    return 0;
}

uint64_t roomUnder(int resource, uint64_t used) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    // Use at or above the limit leaves 0 instead of wrapping around.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

} // namespace

uint64_t controlGroupLimit(const std::string& root) {
    // The group of each hierarchy: "0::PATH" in v2, "ID:...memory...:PATH" in v1.
    std::string v2Group, v1Group;
    bool haveV2 = false, haveV1 = false;
    for (const std::string& line : lines(root + "/proc/self/cgroup")) {
        const std::size_t a = line.find(':'),
                          b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        // Only the first two colons separate, so a group's path may contain more of them.
        const std::string controllers = line.substr(a + 1, b - a - 1), group = line.substr(b + 1);
        if (line.compare(0, a, "0") == 0 && controllers.empty()) {
            v2Group = group;
            haveV2 = true;
        }
        for (const std::string& c : words(controllers, ','))
            if (c == "memory") {
                v1Group = group;
                haveV1 = true;
            }
    }
    uint64_t least = UINT64_MAX;
    // Where each hierarchy is mounted, and which of its groups the mount shows at its top.
    for (const std::string& line : lines(root + "/proc/self/mountinfo")) {
        const std::vector<std::string> fields = words(line);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // The number of optional fields before the "-" varies, so the type and the options are
        // found from the dash: type at 1, options at 3. The group at the mount's top and the mount
        // point stand at 3 and 4 from the start.
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
        const std::string& type = dash[1];
        const bool v2 = type == "cgroup2" && haveV2;
        bool v1 = false;
        if (type == "cgroup" && haveV1)
            for (const std::string& option : words(dash[3], ',')) v1 = v1 || option == "memory";
        if (!v2 && !v1) continue;
        const std::string top = unescaped(fields[3]), mountPoint = root + unescaped(fields[4]);
        // With "/box" at the mount's top, "/box/a" becomes "/a" and "/box" becomes empty. The test
        // of the next character keeps "/box2" from passing as a child of "/box".
        std::string group = v2 ? v2Group : v1Group;
        // The group as seen below the mount point (in a container the mount's top is its own
        // group); a group outside what the mount shows leaves the mount's top.
        if (top != "/" && group.compare(0, top.size(), top) == 0 &&
            (group.size() == top.size() || group[top.size()] == '/'))
            group.erase(0, top.size());
        else if (top != "/")
            group.clear();
        if (group == "/") group.clear();
        least = std::min(
            least, leastAlongPath(mountPoint, group, v2 ? "memory.max" : "memory.limit_in_bytes"));
    }
    return least;
}

ProcessMemory processMemory(const std::string& root) {
    const std::vector<std::string> status = lines("/proc/self/status");
    const uint64_t resident = statusBytes(status, "VmRSS:");
    // An absent limit has to stay UINT64_MAX: less the memory in use it would look like a real
    // bound.
    const auto less = [](uint64_t limit, uint64_t used) {
        return limit == UINT64_MAX ? limit : limit > used ? limit - used : 0;
    };
    ProcessMemory most;
    // Strictly less, so of equal bounds the first one considered is named.
    const auto consider = [&most](uint64_t bytes, const char* bound) {
        if (bytes < most.bytes) most = {bytes, bound};
    };
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        consider(less(uint64_t(pages) * uint64_t(pageSize), resident), "the physical memory");
    consider(less(controlGroupLimit(root), resident), "the control group's memory limit");
    // Each limit is set against the figure it governs, the whole address space here and the data
    // size below, not against resident memory.
    consider(roomUnder(RLIMIT_AS, statusBytes(status, "VmSize:")),
             "the address-space limit, ulimit -v");
    consider(roomUnder(RLIMIT_DATA, statusBytes(status, "VmData:")),
             "the data-size limit, ulimit -d");
    return most;
}

bool parseByteCount(const std::string& text, uint64_t& bytes) {
    // All digits gives npos, cut here to the text's length. At most one character may follow the
    // digits.
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0 || digits + 1 < text.size()) return false;
    uint64_t unit = 1;
    if (digits < text.size()) {
        const std::string units = "kMGT";
        const std::size_t at = units.find(text[digits]);
        if (at == std::string::npos) return false;
        // Each step is one more factor of 1000: for "20M" the loop runs twice, giving 20000000.
        for (std::size_t i = 0; i <= at; ++i) unit *= 1000;
    }
    const std::string number = text.substr(0, digits);
    // Up to 18 digits always fit in 64 bits, so stoull cannot throw. Leading zeros count towards
    // the 18.
    if (number.size() > 18) return false;
    const uint64_t count = std::stoull(number);
    // Dividing first finds an overflow before the product is made; bytes is set only on success.
    if (count == 0 || count > UINT64_MAX / unit) return false;
    bytes = count * unit;
    return true;
}

uint64_t runNeed(const ImageHeader& header, const RunPlan& plan) {
    const int mode = plan.mode >= 0 ? plan.mode : header.mode;
    const uint64_t file = header.bytesIn(header.mode), image = header.bytesIn(mode);
    // The copy that turns the picture upright is made once the reader has let go of its own.
    const uint64_t reading =
        file + std::max(header.readerBytes, header.orientation != 1 ? file : uint64_t(0));
    const uint64_t converting = mode != header.mode ? file + image : 0;
    // The phases follow one another, so the largest counts and not their sum. With 30 MB as file
    // and as image, 5 MB of reader buffers and an upright picture, reading takes 35 MB and running
    // 60 MB. The allowances are added to whichever phase is largest.
    const uint64_t running = 2 * image;
    const uint64_t writing = image + writingBytes(plan.outPath, header, mode);
    return std::max({reading, converting, running, writing}) + kRunAllowance +
           (plan.dialog ? kDialogAllowance : 0);
}

bool checkRun(const ImageHeader& header, const RunPlan& plan, std::string& error) {
    const int mode = plan.mode >= 0 ? plan.mode : header.mode;
    // The first check that fails writes the error and the other is not asked.
    if (!checkHostCanHold(header, mode, error) || !canWrite(plan.outPath, header, mode, error))
        return false;
    const uint64_t need = runNeed(header, plan);
    // A given --max-memory replaces the measured bounds altogether, also when it is higher than
    // they are.
    const ProcessMemory may =
        plan.maxMemory > 0 ? ProcessMemory{plan.maxMemory, "--max-memory"} : processMemory();
    if (need <= may.bytes) return true;
    error = header.path + ": the " + header.sizeText() + " image needs about " + byteText(need) +
            " in " + modeName(mode) + (plan.dialog ? " with the dialog" : "") +
            "; this process may use " + byteText(may.bytes) + " (" + may.bound +
            (plan.maxMemory > 0 ? "" : "; see --max-memory") + ")";
    return false;
}

} // namespace host
