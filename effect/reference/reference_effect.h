// The effect as first written: every table cell evaluated on its own and two
// whole-frame passes. Kept, on its own tables and buffers, as the yardstick
// for the shipped code: the benchmarks time against it and the tests demand
// the same bytes from both.
#pragma once

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"

#include <cstdint>

extern std::uint8_t referenceLightMap[lightMapSize];
extern std::uint8_t referenceRowPlane[rowPlaneRows * frameWidth];
extern std::uint8_t referenceColumnPlane[frameSize];

// Zero guard rows around the image, as in the shipped renderer.
extern std::uint8_t referenceWarpedStorage[warpedGuard + frameSize + warpedGuard];
extern std::uint8_t* const referenceWarpedImage;

void referenceBuildLightMap();
void referenceBuildWarpPlanes();

LightWindow referenceLightWindowAt(std::uint32_t clock);
std::int32_t referenceScrollRowAt(std::uint32_t clock);

// Renders from the reference tables, sampling the given texture.
void referenceRenderFrameAt(std::uint8_t* destination, const std::uint8_t* texture,
                            std::uint32_t lightClock, std::uint32_t scrollClock);
