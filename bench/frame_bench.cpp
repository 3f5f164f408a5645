// One frame, shipped renderer beside the plain two-pass reference. Every
// iteration renders another moment: 997 ms apart, the light and the scroll
// visit the whole period within a hundred frames.
#include <benchmark/benchmark.h>

#include "bench/compared_pair.h"
#include "bench/reference/reference_effect.h"
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/frame_rows.h"
#include "effect/image_resource.h"

namespace {

FrameBuffer frame;
constexpr DWORD clockStep = 997;

void countPixels(benchmark::State& state) {
    state.counters["time_per_pixel"] = benchmark::Counter(
        frameSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void shippedFrame(benchmark::State& state) {
    DWORD clock = 0;
    for (auto _ : state) {
        renderFrameAt(frame, clock, clock);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
    countPixels(state);
}

void referenceFrame(benchmark::State& state) {
    DWORD clock = 0;
    for (auto _ : state) {
        referenceRenderFrameAt(frame, Texture, clock, clock);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
    countPixels(state);
}

// The fallback for processors without AVX2, for comparison.
void portableFrame(benchmark::State& state) {
    DWORD clock = 0;
    for (auto _ : state) {
        renderFrameRows(frame, clock, clock, sampleRowPortable, lightRowPortable);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
    countPixels(state);
}

}  // namespace

BENCHMARK(shippedFrame)->Name("renderFrame/shipped")->Apply(measureAsPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(referenceFrame)->Name("renderFrame/reference")->Apply(measureAsPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(portableFrame)->Name("renderFrame/portable")->Apply(measureAsPair)->Unit(benchmark::kMicrosecond);
