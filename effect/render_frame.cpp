// Kept apart from the renderer so that programs rendering given moments
// (the frame tool, the tests) need no platform clock.
#include "effect/frame_renderer.h"

void renderFrame(std::uint8_t* destination) {
    const DWORD lightClock = timeGetTime();
    const DWORD scrollClock = timeGetTime();
    renderFrameAt(destination, lightClock, scrollClock);
}
