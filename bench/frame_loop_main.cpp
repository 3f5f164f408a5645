// marevo-frame-loop: renders a number of frames with one renderer and
// nothing else, for counting instructions and cache misses per pixel, e.g.
//   valgrind --tool=cachegrind marevo-frame-loop shipped 50
// (run it with 0 frames too, and subtract the start-up).
#include "bench/bench_setup.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/reference/reference_effect.h"
#include "effect/row_passes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FrameBuffer frame;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s shipped|reference|portable FRAMES\n", argv[0]);
        return 2;
    }
    const char* renderer = argv[1];
    const long frames = std::atol(argv[2]);
    prepareEffect();
    unsigned checksum = 0;
    for (long n = 0; n < frames; ++n) {
        const std::uint32_t clock = static_cast<std::uint32_t>(n * 997);
        if (std::strcmp(renderer, "shipped") == 0) {
            renderFrameAt(frame, clock, clock);
        } else if (std::strcmp(renderer, "reference") == 0) {
            referenceRenderFrameAt(frame, Texture, clock, clock);
        } else if (std::strcmp(renderer, "portable") == 0) {
            renderFrameRows(frame, clock, clock, sampleRowPortable, lightRowPortable);
        } else {
            std::fprintf(stderr, "unknown renderer %s\n", renderer);
            return 2;
        }
        checksum = checksum * 31 + frame[n % frameSize];
    }
    std::printf("%s: %ld frames, checksum %u\n", renderer, frames, checksum);
    return 0;
}
