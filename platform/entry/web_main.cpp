// main of the saver in a web page. The page starts one module instance per
// run: with no arguments it runs the saver over the web host until a key or
// a move ends it; with "--still LIGHT SCROLL" it shows the frame of those
// clock readings once and returns, a moment anyone can link to.
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "platform/entry/win_main_call.h"
#include "platform/web/page_calls.h"
#include "platform/web/rgba_frame.h"
#include "platform/web/web_host.h"
#include "resources/embedded_image.h"

#include <charconv>
#include <cstring>
#include <string>

namespace platform {

Host& host() { return web::webHost(); }

}  // namespace platform

namespace {

// A clock reading: decimal digits only, 0 .. 2^32 - 1.
bool parseClock(const char* text, std::uint32_t& clock) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, clock);
    return text != end && error == std::errc{} && stop == end;
}

FrameBuffer stillFrame;
Palette stillPalette;
std::uint32_t stillRgba[frameSize];

int showStillFrame(std::uint32_t lightClock, std::uint32_t scrollClock) {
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
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    std::uint32_t lightClock = 0, scrollClock = 0;
    if (argc == 4 && std::strcmp(argv[1], "--still") == 0 && parseClock(argv[2], lightClock) &&
        parseClock(argv[3], scrollClock)) {
        exitCode = showStillFrame(lightClock, scrollClock);
    } else if (argc > 1 && std::strcmp(argv[1], "--still") == 0) {
        platform::web::showMessage("Marevo",
                                   "A moment is two clock readings from 0 to 4294967295.");
        exitCode = 2;
    } else {
        exitCode = platform::callWinMain({argv + 1, argv + argc});
    }
    platform::web::reportEnd(exitCode);
    return exitCode;
}
