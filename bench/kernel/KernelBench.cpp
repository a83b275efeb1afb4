// Cost of the filters' blur and of the tile conversion on a 900 x 900 block.
#include "kernel/FakeHost.h"
#include "kernel/ImageModes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kSide = 900;

struct Fixture {
    cFakeHost host;
    std::unique_ptr<cPixelBlock> source, target;

    Fixture(int sourceMode, int targetMode) {
        setKernelHost(&host);
        source.reset(createPixelBlockOfSize(kSide, kSide, bytesPerChannel(sourceMode),
                                            bytesPerPixel(sourceMode), 0, 1, sourceMode, 0, 0, 0));
        source->lockMemory();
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
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_ConvertRGB8ToRGB16)->Unit(benchmark::kMillisecond);
} // namespace
