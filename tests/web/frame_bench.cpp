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

}  // namespace

// Milliseconds per frame over that many frames, each at another moment.
extern "C" EMSCRIPTEN_KEEPALIVE double benchFrames(int simd, int frames) {
    const double start = emscripten_get_now();
    for (int k = 0; k < frames; ++k) {
        const std::uint32_t clock = 16u * static_cast<std::uint32_t>(k);
        if (simd)
            renderFrameRows(frame, clock, clock, sampleRowWasmSimd, lightRowWasmSimd);
        else
            renderFrameRows(frame, clock, clock, sampleRowPortable, lightRowPortable);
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
