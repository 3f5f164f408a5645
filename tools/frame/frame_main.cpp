// marevo-frame: renders frames of the effect for given clock values, without
// a display, as indexed PNGs in the image's palette.
#include <cstdio>
#include <string>
#include <vector>

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "resources/embedded_image.h"
#include "tools/frame/frame_options.h"
#include "tools/frame/indexed_png.h"

namespace {

FrameBuffer frame;

}  // namespace

int main(int argc, char** argv) {
    FrameOptions options;
    std::string error;
    if (!parseFrameOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "marevo-frame: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(frameUsage, stdout);
        return 0;
    }

    Palette palette;
    convertPalette(embeddedImage, palette);
    bindTexture(Texture);
    fillTexture(embeddedImage, Texture);
    buildLightMap();
    buildWarpPlanes();

    for (std::uint32_t k = 0; k < options.frames; ++k) {
        // Clock arithmetic wraps at 2^32, as the platform's clock does.
        const std::uint32_t offset = k * options.step;
        const std::uint32_t lightClock = options.clock + offset;
        const std::uint32_t scrollClock = (options.hasScrollClock ? options.scrollClock : options.clock) + offset;
        renderFrameAt(frame, lightClock, scrollClock);
        const std::string path = options.sequence ? sequenceFileName(options.out, k) : options.out;
        if (!writeIndexedPng(path, frame, palette, error)) {
            std::fprintf(stderr, "marevo-frame: %s\n", error.c_str());
            return 2;
        }
    }
    return 0;
}
