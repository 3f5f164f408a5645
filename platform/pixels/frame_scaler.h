// Turns a palettized frame into the pixels of a window: the frame
// is scaled to fit with its aspect ratio kept, nearest-neighbour, and each
// index goes through the colour table in the same pass.
#pragma once

#include "platform/pixels/area.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform::pixels {

// The window pixels of one frame row: out[x] = colours[indices[columns[x]]]
// (as a Pixel) for x below width, in each of `rows` window rows `pitchBytes`
// apart from `out`, every window pixel written once from a register and
// never read again (no window row is copied). The first `readable` indices
// of the row may be read.
template <typename Pixel>
using ScaledRows = void (*)(const std::uint8_t* indices, int readable, const std::uint16_t* columns,
                            int width, const std::uint32_t* colours, Pixel* out, long pitchBytes,
                            int rows);

// Without vector instructions, whatever the processor has.
template <typename Pixel>
void scaledRowsPortable(const std::uint8_t* indices, int readable, const std::uint16_t* columns,
                        int width, const std::uint32_t* colours, Pixel* out, long pitchBytes,
                        int rows);

// A vectorised ScaledRows for an enlarged row (eight window columns show
// at most eight frame columns) where the processor has one, else null.
template <typename Pixel>
ScaledRows<Pixel> enlargedScaledRows();

class FrameScaler {
public:
    // Prepares the mapping from window pixels to frame pixels. `vectors`
    // false draws without vector instructions, whatever the processor has
    // (what the vectorised way must match).
    void configure(int frameWidth, int frameHeight, Area target, bool vectors = true);

    // The window area that shows the given frame area (empty for none).
    Area windowAreaOf(Area frameArea) const;

    // Writes the window pixels of the frame area: each pixel takes the
    // colour of the frame pixel nearest to its centre. `window` points at
    // the window's pixel `origin`: (0, 0), or the area's own corner where
    // its pixels are packed apart. Pixels of 1, 2 or 4 bytes. Each window
    // pixel is written once and nothing written is read again.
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
    // Set when every frame column shows in at least one window column, so
    // that any eight window columns of a row show at most eight frame
    // columns, and vectors are wanted.
    bool enlargedInVectors_ = false;
};

}  // namespace platform::pixels
