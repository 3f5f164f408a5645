// The read-only tables that shape every frame: a radial light map and two
// cosine warp planes. Built once at start-up, never written again.
#pragma once

#include "effect/frame_types.h"

#include <cstdint>

constexpr int lightMapSide = 1280;
constexpr int lightMapSize = lightMapSide * lightMapSide;  // 1,638,400
constexpr int rowPlaneRows = 2 * frameHeight;              // stored twice: no wrap test

extern std::uint8_t LightMap[lightMapSize];
extern std::uint8_t rowPlane[rowPlaneRows * frameWidth];
extern std::uint8_t columnPlane[frameSize];

void buildLightMap();
void buildWarpPlanes();
