// The still frame of a moment (?clock=MS&scroll=MS): the effect alone, drawn
// once at those two clock readings and put on the page's canvas. The page
// calls it on a module it created without running main, so no saver runs.
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "platform/web/page_calls.h"
#include "platform/web/rgba_frame.h"
#include "resources/embedded_image.h"

#include <emscripten.h>

#include <cstdint>

namespace {

FrameBuffer stillFrame;
Palette stillPalette;
std::uint32_t stillRgba[frameSize];

}  // namespace

// The page hands both readings over as 32-bit words: 0 .. 2^32 - 1, each
// checked there, where the refusal of any other is shown.
extern "C" EMSCRIPTEN_KEEPALIVE void showStillFrame(std::uint32_t lightClock,
                                                    std::uint32_t scrollClock) {
    buildLightMap();
    buildWarpPlanes();
    fillTexture(embeddedImage, Texture);
    convertPalette(embeddedImage, stillPalette);
    bindTexture(Texture);
    renderFrameAt(stillFrame, lightClock, scrollClock);

    PALETTEENTRY entries[paletteSize];
    for (int i = 0; i < paletteSize; ++i)
        entries[i] = {stillPalette[i].red, stillPalette[i].green, stillPalette[i].blue, 0};
    std::uint32_t packed[paletteSize];
    platform::web::packPalette(entries, packed);
    platform::web::convertToRgba(stillFrame, frameWidth, frameWidth, frameHeight, packed,
                                 stillRgba);
    platform::web::showPixels(reinterpret_cast<const std::uint8_t*>(stillRgba), frameWidth,
                              frameHeight);
}
