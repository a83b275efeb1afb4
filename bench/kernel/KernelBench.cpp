// Cost of the filters' blur, of the tile conversion and of the rank filters on a 900 x 900
// block; the rank filters beside libvips's where it is installed.
#include "kernel/ImageModes.h"
#include "kernel/RGBPixelBlock.h"
#include "resources/tools/HeapHost.h"

#include <benchmark/benchmark.h>

#ifdef TINTORA_BENCH_VIPS
#include <vips/vips.h>
#endif

#include <memory>
#include <vector>

namespace {
constexpr int kSide = 900;

// Holds a filled source and a target of the same size, both locked. The blocks are made after the
// host is set and freed before it is cleared, so neither outlives it.
struct Fixture {
    cHeapHost host;
    std::unique_ptr<cPixelBlock> source, target;

    Fixture(int sourceMode, int targetMode) {
        setKernelHost(&host);
        source.reset(createPixelBlockOfSize(kSide, kSide, bytesPerChannel(sourceMode),
                                            bytesPerPixel(sourceMode), 0, 1, sourceMode, 0, 0, 0));
        source->lockMemory();
        // Rows are stepped by rowBytes, not by the width. The mask keeps each byte within 0..127,
        // so a 16-bit sample is at most 0x7F7F = 32639 in either byte order; byte i = 20 of row 0
        // is 140 & 127 = 12.
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide * bytesPerPixel(sourceMode); ++i)
                source->data[j * source->rowBytes + i] = uint8_t((i * 7 + j * 13) & 0x7F);
        target.reset(source->emptyCopyInMode(targetMode));
        target->lockMemory();
    }
    ~Fixture() {
        target.reset();
        source.reset();
        setKernelHost(nullptr);
    }
};

// The running sums keep the cost flat in the radius.
void BM_BoxBlurRGB16(benchmark::State& state) {
    Fixture f(11, 11);
    const float radius = float(state.range(0));
    for (auto _ : state) {
        f.source->boxBlur(radius, f.target.get());
        // Makes the compiler take the target's memory as read, so the writes cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 6);
}
BENCHMARK(BM_BoxBlurRGB16)->Arg(3)->Arg(20)->Arg(28)->Unit(benchmark::kMillisecond);

void BM_ConvertRGB8ToRGB16(benchmark::State& state) {
    Fixture f(3, 11);
    for (auto _ : state) {
        f.source->convertTo(f.target.get());
        benchmark::ClobberMemory();
    }
    // Counts the 3 source bytes of each pixel, not the wider target's, so this rate does not
    // compare directly with the blur's.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_ConvertRGB8ToRGB16)->Unit(benchmark::kMillisecond);

// An uneven picture, so that the tracked rank moves between many bins.
uint8_t grain(int i, int j) {
    // For i = 10, j = 4: 370 + 364 + 5 * 13 = 799, whose low byte is 31.
    return uint8_t((i * 37 + j * 91 + ((i * j) >> 3) * 13) & 0xFF);
}

struct RankFixture {
    cHeapHost host;
    std::unique_ptr<cPixelBlock> source, target;

    explicit RankFixture(int mode) {
        setKernelHost(&host);
        source.reset(createPixelBlockOfSize(kSide, kSide, bytesPerChannel(mode),
                                            bytesPerPixel(mode), 0, 1, mode, 0, 0, 0));
        source->lockMemory();
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                cPixelCursor p;
                source->cursor(p, i, j);
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = grain(i + 101 * c, j);
                    // The 32-bit samples keep v in bits 8 to 15 and the column's low byte below
                    // it, so neighbours of equal v still differ: v = 31 at i = 10 becomes 7946.
                    if (mode == ImageMode::kInt32)
                        p.put<int32_t>(c, int32_t(v) * 256 + (i & 0xFF));
                    else
                        p.put<uint8_t>(c, v);
                }
            }
        target.reset(source->clone());
        target->lockMemory();
    }
    ~RankFixture() {
        target.reset();
        source.reset();
        setKernelHost(nullptr);
    }
};

// The sliding histogram: each output costs two window columns, so the time grows with the
// radius, not with its square.
void BM_MedianInt32(benchmark::State& state) {
    RankFixture f(ImageMode::kInt32);
    const int radius = int(state.range(0));
    for (auto _ : state) {
        f.source->median(radius, 255, 1, 8, f.target.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MedianInt32)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_MedianRGB8(benchmark::State& state) {
    RankFixture f(ImageMode::kRGB);
    // The unchecked cast relies on the factory building a cRGBPixelBlock for kRGB; the median
    // called here takes other arguments than the one in BM_MedianInt32.
    auto* rgb = static_cast<cRGBPixelBlock*>(f.source.get());
    const int radius = int(state.range(0));
    for (auto _ : state) {
        rgb->median(radius, 0, 0, f.target.get(), 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MedianRGB8)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

#ifdef TINTORA_BENCH_VIPS
// libvips's rank filter over the same window on one 8-bit band (the RGB median's channel 0),
// on one thread like ours, the result written to memory.
void BM_VipsRank(benchmark::State& state) {
    // The benchmark function is entered at least once per radius; the static starts libvips a
    // single time and remembers a failure too.
    static const bool started = VIPS_INIT("kernel_bench") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_concurrency_set(1);
    // With no finished operations kept, each iteration has to compute its result anew.
    vips_cache_set_max(0);
    std::vector<uint8_t> band(size_t(kSide) * kSide);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) band[size_t(j) * kSide + i] = grain(i, j);
    const int radius = int(state.range(0));
    const int side = 2 * radius + 1;
    for (auto _ : state) {
        // libvips uses these pixels in place, so band must outlive the image.
        VipsImage* in = vips_image_new_from_memory(band.data(), band.size(), kSide, kSide, 1,
                                                   VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        // vips_rank only sets up the operation; the pixels are computed when the image is written
        // to memory. The index counts from 0 at the smallest: radius 5 gives 2 * 25 - 1 = 49 among
        // 11 * 11 = 121 samples.
        if (in && vips_rank(in, &out, side, side, 2 * radius * radius - 1, nullptr) == 0)
            result = vips_image_write_to_memory(out, &size);
        if (!result) state.SkipWithError("vips_rank failed");
        // g_free takes null but g_object_unref does not, hence the checks; a failed run leaves the
        // loop only after these releases.
        g_free(result);
        if (out) g_object_unref(out);
        if (in) g_object_unref(in);
        if (!result) break;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_VipsRank)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
#endif
} // namespace
