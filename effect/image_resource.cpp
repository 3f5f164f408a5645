/*
 * Takes a 256-colour palette and a 64 KB run of texture indices out of the embedded image by fixed
 * offsets.
 */
#include "effect/image_resource.h"

#include <cstring>

std::uint8_t Texture[textureSize];

std::uint8_t widenComponent(std::uint8_t stored) {
    const int six = stored & 0x3F;
    // The top two bits are repeated at the bottom, so 32 becomes 128 + 2 = 130.
    return static_cast<std::uint8_t>(six * 4 + six / 16);
}

void convertPalette(const std::uint8_t* resource, ColourEntry* palette) {
    const std::uint8_t* entry = resource + imagePaletteOffset;
    for (int i = 0; i < paletteSize; ++i, entry += 3) {
        palette[i].red = widenComponent(entry[0]);
        palette[i].green = widenComponent(entry[1]);
        palette[i].blue = widenComponent(entry[2]);
        palette[i].flags = 0;
    }
}

void fillTexture(const std::uint8_t* resource, std::uint8_t* texture) {
    std::memcpy(texture, resource + imagePixelOffset, textureSize);
}
