// The embedded image in its "RIX3" layout, and what the effect takes from
// it: the palette, widened to 8 bits, and the pixel indices as the texture.
#pragma once

#include "effect/frame_types.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t imageResourceSize = 66314;
constexpr std::size_t imagePaletteOffset = 10;
constexpr std::size_t imagePixelOffset = 778;

// The program's one texture, filled once at start-up.
extern std::uint8_t Texture[textureSize];

// A 6-bit component (its low six bits) as 8 bits: 0 stays 0, 63 becomes 255.
std::uint8_t widenComponent(std::uint8_t stored);

// Header fields are not read: the palette is always at offset 10 and the
// pixels at offset 778, as one 256 x 256 image.
void convertPalette(const std::uint8_t* resource, ColourEntry* palette);
void fillTexture(const std::uint8_t* resource, std::uint8_t* texture);
