// Turns a palettized picture into the 32-bit pixels of a window: the picture
// is scaled to fit with its aspect ratio kept, nearest-neighbour, and each
// index goes through the colour table in the same pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform::sdl {

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Where a picture lands in a window: as large as fits, centred, black bars
// on the two sides where the aspect ratios differ.
Area fitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

class PictureScaler {
public:
    // Prepares the mapping from window pixels to picture pixels.
    void configure(int pictureWidth, int pictureHeight, Area target);

    // The window area that shows the given picture area (empty for none).
    Area windowAreaOf(Area pictureArea) const;

    // Writes the window pixels of the picture area: each pixel takes the
    // colour of the picture pixel nearest to its centre. `window` points at
    // the window's pixel (0, 0).
    void draw(const std::uint8_t* picture, long picturePitch, Area pictureArea,
              const std::array<std::uint32_t, 256>& colours, std::uint32_t* window,
              long windowPitchBytes) const;

    Area target() const { return target_; }

private:
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    Area target_;
    // Per window column / row of the target: the picture column / row it shows.
    std::vector<std::uint16_t> sourceColumn_;
    std::vector<std::uint16_t> sourceRow_;
    // Per picture column / row: the first window column / row that shows it
    // (one extra entry closes the last range), relative to the target.
    std::vector<int> firstColumn_;
    std::vector<int> firstRow_;
};

}  // namespace platform::sdl
