/*
 * Packs a palette into a table of words, then turns each index into a pixel by one lookup; a
 * changed palette needs packing again.
 */
#include "platform/web/rgba_frame.h"

namespace platform::web {

void packPalette(const PALETTEENTRY* palette, std::uint32_t* packed) {
    for (int i = 0; i < 256; ++i) {
        // Red 255, green 128, blue 0 packs to 0xFF0080FF.
        packed[i] = std::uint32_t{palette[i].peRed} | std::uint32_t{palette[i].peGreen} << 8 |
                    std::uint32_t{palette[i].peBlue} << 16 | 0xFF000000u;
    }
}

void convertToRgba(const std::uint8_t* indices, long pitch, int width, int height,
                   const std::uint32_t* packed, std::uint32_t* rgba) {
    for (int y = 0; y < height; ++y) {
        // Index rows may be padded; output rows are not.
        const std::uint8_t* row = indices + y * pitch;
        std::uint32_t* out = rgba + y * width;
        for (int x = 0; x < width; ++x) out[x] = packed[row[x]];
    }
}

}  // namespace platform::web
