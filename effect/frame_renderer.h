// Turns a moment into one 640 x 480 frame: the texture pulled through the
// warp planes gives heights, and their slopes shift a lookup into the light map.
#pragma once

#include "effect/frame_types.h"

#include <cstdint>

// Two guard rows above and below the image: pass 2 reads two rows (and,
// at the row ends, two bytes) beyond it. They hold zeros and are never
// written, so the border pixels that read them stay inside this storage.
constexpr int warpedGuard = 2 * frameWidth;
extern std::uint8_t WarpedImageStorage[warpedGuard + frameSize + warpedGuard];
extern std::uint8_t* const WarpedImage;

struct LightWindow {
    std::int32_t lightX;       // -256..256
    std::int32_t lightY;       // -153..153
    std::int32_t lightOffset;  // LightMap index that pixel (0, 0) reads before any shift
};

LightWindow lightWindowAt(std::uint32_t clock);
std::int32_t scrollRowAt(std::uint32_t clock);  // 0..479

void bindTexture(const std::uint8_t* texture);

// The frame for given clock readings, so that any moment can be rendered.
void renderFrameAt(std::uint8_t* destination, std::uint32_t lightClock, std::uint32_t scrollClock);
