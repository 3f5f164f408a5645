// The Wayland host's buffer catch-up, at 1920 x 1080 and 1280 x 720, over a
// run of the effect's frames 17 ms apart: each of the two buffers is drawn
// every other frame and so misses two frames' changes. Three ways:
//   shipped: the damage of both frames (already told to the compositor),
//            merged once, scaled in;
//   reference: the frame compared again with the indices the buffer shows,
//            over the bounds of that damage, the parts that differ scaled in
//            (what the host did before);
//   copy_other: the last frame's damage copied from the other buffer's
//            pixels, this frame's scaled in.
// All three leave the same pixels (tests/wayland/missed_parts_test.cpp).
#include "bench/compared_pair.h"
#include "effect/frame_renderer.h"
#include "effect/frame_types.h"
#include "platform/pixels/area.h"
#include "platform/pixels/changed_columns.h"
#include "platform/pixels/changed_parts.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/wayland/missed_parts.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using platform::pixels::Area;

constexpr int frames = 61;
constexpr std::uint32_t frameStepMs = 17;

// The frames and each one's damage against the one before; made once.
struct Run {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::vector<Area>> damage;
};

const Run& run() {
    static const Run made = [] {
        Run run;
        std::vector<std::uint8_t> kept(frameSize, 0);
        platform::pixels::ChangedColumns columns;
        for (int i = 0; i < frames; ++i) {
            std::vector<std::uint8_t> frame(frameSize);
            renderFrameAt(frame.data(), 5000 + i * frameStepMs, 5000 + i * frameStepMs);
            run.damage.push_back(platform::pixels::keepChangedParts(
                frame.data(), kept.data(), frameWidth, {0, 0, frameWidth, frameHeight}, columns));
            run.frames.push_back(std::move(frame));
        }
        return run;
    }();
    return made;
}

struct Window {
    platform::pixels::FrameScaler scaler;
    std::array<std::uint32_t, 256> colours{};
    std::array<std::vector<std::uint32_t>, 2> buffers;
    std::array<std::vector<std::uint8_t>, 2> shown;  // the indices each buffer shows
    long pitchBytes = 0;

    Window(int width, int height) {
        scaler.configure(frameWidth, frameHeight,
                         platform::pixels::fitFrame(frameWidth, frameHeight, width, height));
        for (std::uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010101u;
        pitchBytes = width * 4L;
        for (int b = 0; b < 2; ++b) {
            buffers[b].assign(static_cast<std::size_t>(width) * height, 0);
            shown[b] = run().frames[b];
            scaler.draw(shown[b].data(), frameWidth, {0, 0, frameWidth, frameHeight}, colours,
                        buffers[b].data(), pitchBytes);
        }
    }
    void draw(int buffer, const std::uint8_t* frame, Area part) {
        scaler.draw(frame, frameWidth, part, colours, buffers[buffer].data(), pitchBytes);
    }
};

// Frame i (from 2 on) into buffer i % 2, which last showed frame i - 2.
template <typename CatchUp>
void catchUp(benchmark::State& state, CatchUp&& each) {
    Window window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int i = 2;
    for (auto _ : state) {
        each(window, i);
        benchmark::DoNotOptimize(window.buffers[i % 2].data());
        i = i + 1 < frames ? i + 1 : 2;
    }
}

void merged(benchmark::State& state) {
    catchUp(state, [](Window& window, int i) {
        std::vector<Area> missed = run().damage[i - 1];
        missed.insert(missed.end(), run().damage[i].begin(), run().damage[i].end());
        for (const Area& part : platform::wayland::mergeMissedParts(
                 std::move(missed), frameWidth, frameHeight, platform::pixels::changedSpanGap))
            window.draw(i % 2, run().frames[i].data(), part);
    });
}

void comparedAgain(benchmark::State& state) {
    platform::pixels::ChangedColumns columns;
    catchUp(state, [&](Window& window, int i) {
        const Area stale = platform::pixels::unite(platform::pixels::boundsOf(run().damage[i - 1]),
                                                   platform::pixels::boundsOf(run().damage[i]));
        for (const Area& part : platform::pixels::keepChangedParts(
                 run().frames[i].data(), window.shown[i % 2].data(), frameWidth, stale, columns))
            window.draw(i % 2, run().frames[i].data(), part);
    });
}

void copiedFromOther(benchmark::State& state) {
    catchUp(state, [](Window& window, int i) {
        std::uint32_t* to = window.buffers[i % 2].data();
        const std::uint32_t* from = window.buffers[1 - i % 2].data();
        const long pitch = window.pitchBytes / 4;
        for (const Area& part : run().damage[i - 1]) {
            const Area pixels = window.scaler.windowAreaOf(part);
            for (int y = pixels.y; y < pixels.y + pixels.height; ++y)
                std::memcpy(to + y * pitch + pixels.x, from + y * pitch + pixels.x,
                            static_cast<std::size_t>(pixels.width) * 4);
        }
        for (const Area& part : run().damage[i]) window.draw(i % 2, run().frames[i].data(), part);
    });
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({1920, 1080})->Args({1280, 720});
    measureAsPair(benchmark);
}

}  // namespace

BENCHMARK(merged)->Name("waylandCatchUp/shipped")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(comparedAgain)
    ->Name("waylandCatchUp/reference")
    ->Apply(sizes)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(copiedFromOther)
    ->Name("waylandCatchUp/copy_other")
    ->Apply(sizes)
    ->Unit(benchmark::kMicrosecond);
