// Turns a palettized frame into the pixels of a window: the frame
// is scaled to fit with its aspect ratio kept, nearest-neighbour, and each
// index goes through the colour table in the same pass.
#pragma once

#include "platform/pixels/area.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform::pixels {

// out[x] = converted[columns[x] - left] for x below width, for an enlarged
// row: eight window columns show at most eight frame columns, and eight
// entries past every converted pixel are readable.
using SpreadRow = void (*)(const std::uint32_t* converted, int left, const std::uint16_t* columns,
                           int width, std::uint32_t* out);
// A vectorised SpreadRow where the processor has one, else null.
SpreadRow enlargedRowSpreader();

class FrameScaler {
public:
    // Prepares the mapping from window pixels to frame pixels.
    void configure(int frameWidth, int frameHeight, Area target);

    // The window area that shows the given frame area (empty for none).
    Area windowAreaOf(Area frameArea) const;

    // Writes the window pixels of the frame area: each pixel takes the
    // colour of the frame pixel nearest to its centre. `window` points at
    // the window's pixel `origin`: (0, 0), or the area's own corner where
    // its pixels are packed apart. Pixels of 1, 2 or 4 bytes.
    template <typename Pixel>
    void draw(const std::uint8_t* frame, long framePitch, Area frameArea,
              const std::array<std::uint32_t, 256>& colours, Pixel* window, long windowPitchBytes,
              Area origin = {}) const;

    // The same into pixels of `bytesPerPixel` bytes (1, 2 or 4).
    void draw(const std::uint8_t* frame, long framePitch, Area frameArea,
              const std::array<std::uint32_t, 256>& colours, void* window, int bytesPerPixel,
              long windowPitchBytes, Area origin = {}) const;

    Area target() const { return target_; }

private:
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    Area target_;
    // Per window column / row of the target: the frame column / row it shows.
    std::vector<std::uint16_t> sourceColumn_;
    std::vector<std::uint16_t> sourceRow_;
    // Per frame column / row: the first window column / row that shows it
    // (one extra entry closes the last range), relative to the target.
    std::vector<int> firstColumn_;
    std::vector<int> firstRow_;
    // One frame row through the colours, reused row after row.
    mutable std::vector<std::uint32_t> converted_;
    // Set when every frame column shows in at least one window column, so
    // that any eight window columns of a row show at most eight frame
    // columns, and the processor has a fast way for that case.
    SpreadRow spreadEnlarged_ = nullptr;

    void spreadRow(const std::uint32_t* converted, int left, const std::uint16_t* columns,
                   int width, std::uint32_t* out) const;
    template <typename Pixel>
    void spreadRow(const std::uint32_t* converted, int left, const std::uint16_t* columns,
                   int width, Pixel* out) const;
};

}  // namespace platform::pixels
