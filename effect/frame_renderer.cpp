#include "effect/frame_renderer.h"

#include "common/cpu.h"
#include "effect/effect_tables.h"
#include "effect/row_passes.h"

#include <cmath>

std::uint8_t WarpedImageStorage[warpedGuard + frameSize + warpedGuard];
std::uint8_t* const WarpedImage = WarpedImageStorage + warpedGuard;

namespace {

const std::uint8_t* boundTexture = nullptr;

}  // namespace

LightWindow lightWindowAt(std::uint32_t clock) {
    const std::uint32_t t = clock % 100000u;
    const double theta = t * 6.283185307179587e-05;
    const std::int32_t a = static_cast<std::int32_t>(std::cos(12 * theta) * 65536 / 512);
    const std::int32_t b = static_cast<std::int32_t>(std::sin(7 * theta) * 65536 / 1024);
    LightWindow window;
    window.lightX = a * 640 / 320;
    window.lightY = b * 480 / 200;
    window.lightOffset = (window.lightY + 400) * lightMapSide + window.lightX + 320;
    return window;
}

std::int32_t scrollRowAt(std::uint32_t clock) {
    return static_cast<std::int32_t>((clock / 10u) % 480u);
}

void bindTexture(const std::uint8_t* texture) { boundTexture = texture; }

void renderFrameRows(std::uint8_t* destination, std::uint32_t lightClock, std::uint32_t scrollClock,
                     SampleRow* sampleRow, LightRow* lightRow) {
    const std::int32_t lightOffset = lightWindowAt(lightClock).lightOffset;
    const std::int32_t s = scrollRowAt(scrollClock);

    // The row plane's second copy makes the whole frame's row bytes one run
    // from row 480 - s.
    const std::uint8_t* planeRows = rowPlane + (frameHeight - s) * frameWidth;
    auto sample = [&](int y) {
        const int p = y * frameWidth;
        sampleRow(planeRows + p, columnPlane + p, boundTexture, WarpedImage + p);
    };

    // Pass 2 of row y reads pass 1 up to row y + 2, so the passes take turns
    // over bands of rows, pass 1 two rows ahead: the frame is the same as with
    // two whole-frame passes, and the rows pass 2 reads are still in the
    // cache. Long bands beat short ones here: each pass runs longer on its
    // own, and 32 rows (20 KB of the WarpedImage) still fit the first-level
    // cache.
    constexpr int band = 32;
    static_assert(frameHeight % band == 0);
    int sampled = 0;
    for (int top = 0; top < frameHeight; top += band) {
        const int needed = top + band + 2 < frameHeight ? top + band + 2 : frameHeight;
        for (; sampled < needed; ++sampled) sample(sampled);
        for (int y = top; y < top + band; ++y) {
            lightRow(WarpedImage + y * frameWidth, lightOffset + y * lightMapSide,
                     destination + y * frameWidth);
        }
    }
}

void renderFrameAt(std::uint8_t* destination, std::uint32_t lightClock, std::uint32_t scrollClock) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = cpuHasAvx2();
    if (avx2) {
        renderFrameRows(destination, lightClock, scrollClock, sampleRowAvx2, lightRowAvx2);
        return;
    }
#endif
#if defined(__wasm_simd128__)
    renderFrameRows(destination, lightClock, scrollClock, sampleRowWasmSimd, lightRowWasmSimd);
#else
    renderFrameRows(destination, lightClock, scrollClock, sampleRowPortable, lightRowPortable);
#endif
}
