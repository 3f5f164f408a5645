#include "effect/frame_renderer.h"

#include <cmath>

#include "effect/effect_tables.h"

std::uint8_t WarpedImageStorage[warpedGuard + frameSize + warpedGuard];
std::uint8_t* const WarpedImage = WarpedImageStorage + warpedGuard;

namespace {

const std::uint8_t* boundTexture = nullptr;

// Texture index from one row-plane and one column-plane byte; both planes
// stay far inside a byte, so this always lies inside the texture.
inline int texelIndex(std::uint8_t row, std::uint8_t column) { return row * textureSide + column; }

// A slope of +-255 moves the lookup by up to 653,310 bytes, enough to leave
// the map for pictures with hard edges. Clamping lands on a corner cell,
// which is 0 like everything near the map's sides.
inline std::int32_t clampToLightMap(std::int32_t index) {
    if (index < 0) return 0;
    if (index >= lightMapSize) return lightMapSize - 1;
    return index;
}

}  // namespace

LightWindow lightWindowAt(DWORD clock) {
    const DWORD t = clock % 100000u;
    const double theta = t * 6.283185307179587e-05;
    const std::int32_t a = static_cast<std::int32_t>(std::cos(12 * theta) * 65536 / 512);
    const std::int32_t b = static_cast<std::int32_t>(std::sin(7 * theta) * 65536 / 1024);
    LightWindow window;
    window.lightX = a * 640 / 320;
    window.lightY = b * 480 / 200;
    window.lightOffset = (window.lightY + 400) * lightMapSide + window.lightX + 320;
    return window;
}

std::int32_t scrollRowAt(DWORD clock) { return static_cast<std::int32_t>((clock / 10u) % 480u); }

void bindTexture(const std::uint8_t* texture) { boundTexture = texture; }

void renderFrameAt(std::uint8_t* destination, DWORD lightClock, DWORD scrollClock) {
    const std::int32_t lightOffset = lightWindowAt(lightClock).lightOffset;
    const std::int32_t s = scrollRowAt(scrollClock);

    // Pass 1: sample the texture through the planes. The row plane's second
    // copy makes the whole frame's row bytes one run from row 480 - s.
    const std::uint8_t* rows = rowPlane + (frameHeight - s) * frameWidth;
    for (int p = 0; p < frameSize; ++p) {
        WarpedImage[p] = boundTexture[texelIndex(rows[p], columnPlane[p])];
    }

    // Pass 2: light each pixel by the local slope of the heights.
    for (int y = 0; y < frameHeight; ++y) {
        const std::int32_t rowBase = lightOffset + y * lightMapSide;
        for (int x = 0; x < frameWidth; ++x) {
            const int p = y * frameWidth + x;
            const std::int32_t h = WarpedImage[p + 2] - WarpedImage[p - 2];
            const std::int32_t v = WarpedImage[p + 2 * frameWidth] - WarpedImage[p - 2 * frameWidth];
            destination[p] = LightMap[clampToLightMap(rowBase + x + 2560 * h + 2 * v)];
        }
    }
}
