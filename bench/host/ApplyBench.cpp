// Timed run of `tintora apply` on a 6000 x 4000 16-bit RGB TIFF: prints the wall and processor
// time and the peak memory of the program.
// usage: host_apply_bench [PLUGIN [PARAMS]]   (default: the raw test plug-in, a box blur)
#include "host/ImageFile.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int32_t kWidth = 6000, kHeight = 4000;

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const std::string plugin = argc > 1 ? argv[1] : RAW_TEST_PLUGIN;
    const std::string params = argc > 2 ? argv[2] : "tstqop=blur radius=1";
    char folder[] = "/tmp/tintora_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string in = std::string(folder) + "/in.tif", out = std::string(folder) + "/out.tif";

    host::Image image;
    image.allocate(kWidth, kHeight, hostapi::kModeRGB16, 0);
    // Samples run from 0 to 32768: x = 1, y = 0, c = 0 gives 5 * 7 = 35, and the last channel of
    // the far corner gives 43992 * 7 = 307944, which wraps to 13023.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                image.setSample(x, y, c, uint32_t((x * 5 + y * 3 + c * 1000) * 7) % 32769);
    std::string error;
    if (!host::writeImage(in, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Lets go of the pixels, about 144 MB at 6 bytes each, so that this process does not hold them
    // while the child is measured.
    image = host::Image();

    std::vector<std::string> args = {TINTORA_PROGRAM, "apply", plugin, in, out, "--params", params};
    // posix_spawn wants a null-terminated array of writable pointers; these point into args, which
    // must stay unchanged until the spawn.
    std::vector<char*> argv2;
    for (std::string& a : args) argv2.push_back(a.data());
    argv2.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, TINTORA_PROGRAM, nullptr, nullptr, argv2.data(), environ) != 0) {
        std::perror("posix_spawn");
        return 1;
    }
    int status = 0;
    rusage usage{};
    // Reaps this child and takes the usage of it alone; the wall time read after it covers
    // start-up, reading, filtering and writing.
    wait4(pid, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("tintora apply %s on %d x %d rgb16 TIFF (%s)\n", plugin.c_str(), kWidth, kHeight,
                params.c_str());
    // Linux gives ru_maxrss in KiB, so dividing by 1024 makes it MiB; a child ended by a signal
    // shows as exit -1.
    std::printf("  exit %d, wall %.2f s, user %.2f s, system %.2f s, peak memory %.1f MiB\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall, seconds(usage.ru_utime),
                seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024.0);
    // rmdir removes only an empty folder, so both images go first.
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
