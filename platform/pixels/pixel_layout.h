// How a window's pixels hold colours: packed red, green and blue fields at
// the masks of a true-colour visual, 1, 2 or 4 bytes per pixel; or an index
// into a colormap of 256 entries that the saver fills with its palette.
#pragma once

#include <array>
#include <cstdint>

namespace platform::pixels {

struct PixelLayout {
    enum class Kind { packed, indexed };
    Kind kind = Kind::packed;
    int bytesPerPixel = 4;
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0xFF00;
    std::uint32_t blueMask = 0xFF;
};

// Calls `work` with a zero of the pixel type of the size: std::uint8_t,
// std::uint16_t, or std::uint32_t (for 4 and any other), the one place the
// pixel size becomes a type.
template <typename Work>
decltype(auto) withPixelType(int bytesPerPixel, Work&& work) {
    switch (bytesPerPixel) {
        case 1:
            return work(std::uint8_t{});
        case 2:
            return work(std::uint16_t{});
        default:
            return work(std::uint32_t{});
    }
}

// A palette entry laid out as DirectDraw's: red, green, blue, flags.
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

// An 8-bit component as a field of `mask`'s width: its top bits where the
// field is narrower, its bits repeated where it is wider (255 stays the
// field's full value).
std::uint32_t fieldOf(std::uint8_t component, std::uint32_t mask);

// The pixel value of a colour in a packed layout.
std::uint32_t packColour(const PixelLayout& layout, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue);

// The pixel values of a palette's 256 colours in a packed layout; all black
// while there is no palette (null).
std::array<std::uint32_t, 256> packPalette(const PixelLayout& layout, const PaletteEntry* palette);

}  // namespace platform::pixels
