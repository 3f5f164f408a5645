// What a frame costs when it starts after a pause as long as the saver's
// wait for the next refresh (16 ms at 60 Hz), shipped renderer beside the
// plain reference, and the machine's own loss: dependent loads after the
// same pause beside back to back. On a machine shared with other work the
// caches may have lost the tables during the pause. The pause is not timed.
#include "bench/compared_pair.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/reference/reference_effect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr auto refreshPause = std::chrono::milliseconds(16);
constexpr std::uint32_t clockStep = 17;  // a frame's worth of the clock at 60 Hz

FrameBuffer frame;

void pause(benchmark::State& state) {
    state.PauseTiming();
    std::this_thread::sleep_for(refreshPause);
    state.ResumeTiming();
}

void shippedAfterPause(benchmark::State& state) {
    std::uint32_t clock = 0;
    for (auto _ : state) {
        pause(state);
        renderFrameAt(frame, clock, clock);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
}

void referenceAfterPause(benchmark::State& state) {
    std::uint32_t clock = 0;
    for (auto _ : state) {
        pause(state);
        referenceRenderFrameAt(frame, Texture, clock, clock);
        benchmark::DoNotOptimize(frame);
        clock += clockStep;
    }
}

// The machine alone: dependent loads at random over 2 MiB (a little less
// than the reference's tables), each waiting for the one before, so every
// load shows where its line was found.
constexpr std::size_t chaseLines = (2u << 20) / 64;
constexpr int chaseSteps = 2000;

struct alignas(64) ChaseLine {
    std::uint32_t next;
};

std::vector<ChaseLine>& chaseRing() {
    static std::vector<ChaseLine> ring = [] {
        std::vector<std::uint32_t> order(chaseLines);
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin() + 1, order.end(), std::mt19937(1));
        std::vector<ChaseLine> lines(chaseLines);
        for (std::size_t i = 0; i < chaseLines; ++i)
            lines[order[i]].next = order[(i + 1) % chaseLines];
        return lines;
    }();
    return ring;
}

void chaseAfter(benchmark::State& state, bool afterPause) {
    const std::vector<ChaseLine>& ring = chaseRing();
    std::uint32_t at = 0;
    for (int k = 0; k < static_cast<int>(chaseLines); ++k) at = ring[at].next;  // warm
    for (auto _ : state) {
        if (afterPause) pause(state);
        for (int k = 0; k < chaseSteps; ++k) at = ring[at].next;
        benchmark::DoNotOptimize(at);
    }
    state.counters["time_per_load"] = benchmark::Counter(
        chaseSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void loadsBackToBack(benchmark::State& state) { chaseAfter(state, false); }
void loadsAfterPause(benchmark::State& state) { chaseAfter(state, true); }

}  // namespace

BENCHMARK(shippedAfterPause)
    ->Name("renderFrame_after_16ms_pause/shipped")
    ->Apply(measureAsPair)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(referenceAfterPause)
    ->Name("renderFrame_after_16ms_pause/reference")
    ->Apply(measureAsPair)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(loadsBackToBack)
    ->Name("paced/dependent_loads_back_to_back")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(loadsAfterPause)
    ->Name("paced/dependent_loads_after_16ms_pause")
    ->UseRealTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
