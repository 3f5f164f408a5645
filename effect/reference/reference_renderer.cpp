/*
 * Renders a frame with plain loops. The clocks choose a window in the light map and a scroll row;
 * pass 1 gathers texels into the warped image, and pass 2 turns their differences into light map
 * lookups. The reference tables must be built first, and calls share one warped image, so they
 * must not overlap.
 */
#include "effect/reference/reference_effect.h"

#include <cmath>

std::uint8_t referenceWarpedStorage[warpedGuard + frameSize + warpedGuard];
std::uint8_t* const referenceWarpedImage = referenceWarpedStorage + warpedGuard;

namespace {

inline int texelIndex(std::uint8_t row, std::uint8_t column) { return row * textureSide + column; }

inline std::int32_t clampToLightMap(std::int32_t index) {
    if (index < 0) return 0;
    if (index >= lightMapSize) return lightMapSize - 1;
    return index;
}

}  // namespace

LightWindow referenceLightWindowAt(std::uint32_t clock) {
    // At 100000 both angles have made whole turns, 12 and 7, so the light's path repeats without a
    // jump.
    const std::uint32_t t = clock % 100000u;
    const double theta = t * 6.283185307179587e-05;
    const std::int32_t a = static_cast<std::int32_t>(std::cos(12 * theta) * 65536 / 512);
    const std::int32_t b = static_cast<std::int32_t>(std::sin(7 * theta) * 65536 / 1024);
    LightWindow window;
    window.lightX = a * 640 / 320;
    window.lightY = b * 480 / 200;
    // With lightX and lightY at 0, pixel (320, 240) falls on the map's centre, row 640 and column
    // 640.
    window.lightOffset = (window.lightY + 400) * lightMapSide + window.lightX + 320;
    return window;
}

std::int32_t referenceScrollRowAt(std::uint32_t clock) {
    return static_cast<std::int32_t>((clock / 10u) % 480u);
}

void referenceRenderFrameAt(std::uint8_t* destination, const std::uint8_t* texture,
                            std::uint32_t lightClock, std::uint32_t scrollClock) {
    const std::int32_t lightOffset = referenceLightWindowAt(lightClock).lightOffset;
    const std::int32_t s = referenceScrollRowAt(scrollClock);

    // Pass 1: sample the texture through the planes.
    const std::uint8_t* rows = referenceRowPlane + (frameHeight - s) * frameWidth;
    for (int p = 0; p < frameSize; ++p) {
        referenceWarpedImage[p] = texture[texelIndex(rows[p], referenceColumnPlane[p])];
    }

    // Pass 2: light each pixel by the local slope of the heights.
    for (int y = 0; y < frameHeight; ++y) {
        const std::int32_t rowBase = lightOffset + y * lightMapSide;
        for (int x = 0; x < frameWidth; ++x) {
            const int p = y * frameWidth + x;
            // At x = 0, p - 2 is near the end of the row above, not a zero border.
            const std::int32_t h = referenceWarpedImage[p + 2] - referenceWarpedImage[p - 2];
            const std::int32_t v =
                referenceWarpedImage[p + 2 * frameWidth] - referenceWarpedImage[p - 2 * frameWidth];
            // 2560 is two map rows: h = 1 and v = -3 read two rows down and six columns left.
            destination[p] = referenceLightMap[clampToLightMap(rowBase + x + 2560 * h + 2 * v)];
        }
    }
}
