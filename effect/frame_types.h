// Shapes shared by the effect, the displays and the tools.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int frameSize = frameWidth * frameHeight;  // 307,200 palette indices

constexpr int textureSide = 256;
constexpr int textureSize = textureSide * textureSide;

constexpr int paletteSize = 256;

typedef std::uint8_t FrameBuffer[frameSize];
typedef PALETTEENTRY Palette[paletteSize];
