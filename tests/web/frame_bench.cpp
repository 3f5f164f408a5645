// The bench page's module: how long a frame takes with the SIMD passes and
// with the portable ones, in the browser that runs it.
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/row_passes.h"
#include "resources/embedded_image.h"

#include <emscripten.h>

namespace {

FrameBuffer frame;

// Each pass's version is 0 for the portable one, 1 for the SIMD one, or 2
// for none, to time the other pass alone.
void skipSample(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint8_t*) {}
void skipLight(const std::uint8_t*, std::int32_t, std::uint8_t*) {}

}  // namespace

// Milliseconds per frame over that many frames, each at another moment,
// 997 ms apart as in marevo-bench.
extern "C" EMSCRIPTEN_KEEPALIVE double benchFrames(int sampleVersion, int lightVersion,
                                                   int frames) {
    SampleRow* const samples[] = {sampleRowPortable, sampleRowWasmSimd, skipSample};
    LightRow* const lights[] = {lightRowPortable, lightRowWasmSimd, skipLight};
    if (sampleVersion < 0 || sampleVersion > 2 || lightVersion < 0 || lightVersion > 2 ||
        frames <= 0)
        return -1;
    const double start = emscripten_get_now();
    for (int k = 0; k < frames; ++k) {
        const std::uint32_t clock = 997u * static_cast<std::uint32_t>(k);
        renderFrameRows(frame, clock, clock, samples[sampleVersion], lights[lightVersion]);
    }
    return (emscripten_get_now() - start) / frames;
}

int main() {
    buildLightMap();
    buildWarpPlanes();
    fillTexture(embeddedImage, Texture);
    bindTexture(Texture);
    return 0;
}
