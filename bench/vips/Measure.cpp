// The measuring helper of bench/vs-vips.sh.
//   bench_measure run REPEATS COMMAND [ARGS...]
//       runs the command REPEATS times; prints the shortest wall time in seconds, the largest
//       peak memory in KiB, the shortest T of "tintora: filter time T s" on standard error (-1
//       when the command printed none) and the shortest processor time (user and system)
//   bench_measure memcpy BYTES REPEATS
//       prints the shortest time of one memcpy of BYTES between two buffers already in memory
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The filter time the host printed, or -1.
double reportedTime(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    const std::string prefix = "tintora: filter time ";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size());
    return -1;
}

int run(int repeats, char** command) {
    char errPath[] = "/tmp/bench_measure_XXXXXX";
    const int errFile = mkstemp(errPath);
    if (errFile < 0) {
        std::perror("mkstemp");
        return 1;
    }
    double best = -1, bestReported = -1, bestProcessor = -1;
    long peak = 0;
    for (int r = 0; r < repeats; ++r) {
        // The child writes at the shared offset: back to the start, or its line would follow
        // a hole of zero bytes where the last run's text was.
        if (ftruncate(errFile, 0) != 0 || lseek(errFile, 0, SEEK_SET) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errFile, 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const Clock::time_point start = Clock::now();
        pid_t pid;
        if (posix_spawnp(&pid, command[0], &actions, nullptr, command, environ) != 0) {
            std::perror(command[0]);
            return 1;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double wall = since(start);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::ifstream err(errPath);
            std::fprintf(stderr, "%s failed:\n%s", command[0],
                         std::string(std::istreambuf_iterator<char>(err), {}).c_str());
            return 1;
        }
        best = best < 0 ? wall : std::min(best, wall);
        const double processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        bestProcessor = bestProcessor < 0 ? processor : std::min(bestProcessor, processor);
        peak = std::max(peak, usage.ru_maxrss);
        const double reported = reportedTime(errPath);
        if (reported >= 0)
            bestReported = bestReported < 0 ? reported : std::min(bestReported, reported);
    }
    close(errFile);
    std::remove(errPath);
    std::printf("%.3f %ld %.3f %.3f\n", best, peak, bestReported, bestProcessor);
    return 0;
}

int copyFrame(std::size_t bytes, int repeats) {
    std::vector<unsigned char> from(bytes, 1), to(bytes, 2);
    double best = -1;
    for (int r = 0; r < repeats; ++r) {
        const Clock::time_point start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        const double t = since(start);
        best = best < 0 ? t : std::min(best, t);
        from[std::size_t(r) % bytes] = to[bytes - 1]; // keeps the copies from being dropped
    }
    std::printf("%.4f\n", best);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "run") == 0)
        return run(std::max(1, std::atoi(argv[2])), argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "memcpy") == 0)
        return copyFrame(std::size_t(std::atoll(argv[2])), std::max(1, std::atoi(argv[3])));
    std::fprintf(stderr, "usage: bench_measure run REPEATS COMMAND [ARGS...]\n"
                         "       bench_measure memcpy BYTES REPEATS\n");
    return 2;
}
