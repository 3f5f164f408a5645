// One frame, shipped renderer beside the plain two-pass reference. Every
// iteration renders another moment: 997 ms apart, the light and the scroll
// visit the whole period within a hundred frames.
#include "bench/compared_pair.h"
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/reference/reference_effect.h"
#include "effect/row_passes.h"

#include <benchmark/benchmark.h>

namespace {

FrameBuffer frame;
constexpr std::uint32_t clockStep = 997;

void countPixels(benchmark::State& state) {
    state.counters["time_per_pixel"] = benchmark::Counter(
        frameSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void shippedFrame(benchmark::State& state) {
    std::uint32_t clock = 0;
    for (auto _ : state) {
        renderFrameAt(frame, clock, clock);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
    countPixels(state);
}

void referenceFrame(benchmark::State& state) {
    std::uint32_t clock = 0;
    for (auto _ : state) {
        referenceRenderFrameAt(frame, Texture, clock, clock);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
    countPixels(state);
}

// The fallback for processors without AVX2, for comparison.
void portableFrame(benchmark::State& state) {
    std::uint32_t clock = 0;
    for (auto _ : state) {
        renderFrameRows(frame, clock, clock, sampleRowPortable, lightRowPortable);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
    countPixels(state);
}

// What no renderer can leave out: per pixel, one texture byte and one
// light-map byte at data-dependent places. Here both are made as cheap as
// they get: indices ready in a small array, every byte in the first-level
// cache, nothing stored (the bytes are summed). 2 x 307,200 such lookups give
// a frame time that no renderer built on the two lookups can beat here.
constexpr int floorIndexCount = 4096;
std::uint16_t floorIndex[floorIndexCount];

void lookupFloor(benchmark::State& state) {
    std::uint32_t random = 12345;
    for (std::uint16_t& index : floorIndex) {
        random = random * 1664525u + 1013904223u;
        index =
            static_cast<std::uint16_t>(random >> 18);  // 0..16383: stays in the first-level cache
    }
    static_assert(2 * frameSize % floorIndexCount == 0);
    for (auto _ : state) {
        for (int done = 0; done < 2 * frameSize; done += floorIndexCount) {
            unsigned sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
            for (int k = 0; k < floorIndexCount; k += 4) {
                sum0 += LightMap[floorIndex[k]];
                sum1 += LightMap[floorIndex[k + 1]];
                sum2 += LightMap[floorIndex[k + 2]];
                sum3 += LightMap[floorIndex[k + 3]];
            }
            benchmark::DoNotOptimize(sum0 + sum1 + sum2 + sum3);
        }
    }
    countPixels(state);
}

}  // namespace

BENCHMARK(shippedFrame)
    ->Name("renderFrame/shipped")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(referenceFrame)
    ->Name("renderFrame/reference")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(portableFrame)
    ->Name("renderFrame/portable")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(lookupFloor)
    ->Name("renderFrame/lookup_floor")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMicrosecond);
