/*
 * Builds pixel values for a layout given by colour masks: each component is fitted to its mask's
 * width and shifted into place, and a palette becomes a table of 256 such values.
 */
#include "platform/pixels/pixel_layout.h"

#include <bit>

namespace platform::pixels {

std::uint32_t fieldOf(std::uint8_t component, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    std::uint32_t value = 0;
    if (bits <= 8) {
        // Keeps the top bits: 255 under mask 0xF800 becomes 31, then 0xF800 after the shift by 11.
        value = std::uint32_t{component} >> (8 - bits);
    } else {
        // Widened by repeating the component's bits from the top.
        for (int filled = 0; filled < bits; filled += 8) value = (value << 8) | component;
        // Drops the surplus low bits: for ten bits, 0x80 repeats to 0x8080, and shifting by 6
        // leaves 0x202.
        value >>= ((bits + 7) / 8) * 8 - bits;
    }
    return (value << shift) & mask;
}

std::uint32_t packColour(const PixelLayout& layout, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) {
    return fieldOf(red, layout.redMask) | fieldOf(green, layout.greenMask) |
           fieldOf(blue, layout.blueMask);
}

std::array<std::uint32_t, 256> packPalette(const PixelLayout& layout, const PaletteEntry* palette) {
    std::array<std::uint32_t, 256> colours{};
    const PaletteEntry black{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Without a palette every entry packs as black.
        const PaletteEntry& entry = palette ? palette[i] : black;
        colours[i] = packColour(layout, entry.red, entry.green, entry.blue);
    }
    return colours;
}

}  // namespace platform::pixels
