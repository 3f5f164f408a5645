// Palette indices to the RGBA pixels a canvas takes, in the module: one
// table of 256 packed colours, one 32-bit store per pixel.
#pragma once

#include "platform/host/host.h"

#include <cstdint>

namespace platform::web {

// The packed RGBA word (red in the lowest byte: a little-endian canvas
// pixel) of every palette entry, opaque.
void packPalette(const PALETTEENTRY* palette, std::uint32_t* packed);

// width x height indices, rows pitch bytes apart, to as many RGBA words.
void convertToRgba(const std::uint8_t* indices, long pitch, int width, int height,
                   const std::uint32_t* packed, std::uint32_t* rgba);

}  // namespace platform::web
