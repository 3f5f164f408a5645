// Shapes shared by the effect, the displays and the tools.
#pragma once

#include <cstdint>

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int frameSize = frameWidth * frameHeight;  // 307,200 palette indices

constexpr int textureSide = 256;
constexpr int textureSize = textureSide * textureSide;

constexpr int paletteSize = 256;

typedef std::uint8_t FrameBuffer[frameSize];
// One palette colour, laid out as the displays' palette entries are.
struct ColourEntry {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t flags;
};
typedef ColourEntry Palette[paletteSize];
