/*
 * Keeps a window's copy of a frame and decides when a partial drawing is not enough. take() comes
 * first: it sizes the buffer, compares the palette and returns the clipped change, which copy()
 * then relies on without checking bounds again. read() clips its own rectangle and can serve any
 * part.
 */
#include "platform/pixels/kept_frame.h"

#include <cstddef>
#include <cstring>

namespace platform::pixels {

Area KeptFrame::take(int width, int height, const void* palette, long left, long top, long right,
                     long bottom) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        indices_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        // Emptying the shown area makes the first written pixels count as new again.
        shown_ = {};
        stale_ = true;
    }
    if (palette) {
        // Compared by content, so handing over an identical palette again does not force a full
        // redraw.
        if (!hasPalette_ || std::memcmp(palette_.data(), palette, sizeof palette_) != 0) {
            std::memcpy(palette_.data(), palette, sizeof palette_);
            hasPalette_ = true;
            stale_ = true;
        }
    } else if (hasPalette_) {
        hasPalette_ = false;
        stale_ = true;
    }
    const Area changed = clip(left, top, right, bottom, width, height);
    // Pixels written for the first time were black, whatever their index.
    const Area grown = unite(shown_, changed);
    if (grown != shown_) stale_ = true;
    shown_ = grown;
    return changed;
}

// Frame and kept buffer are both addressed from the frame's top-left corner, not from that of
// `changed`.
void KeptFrame::copy(Area changed, const std::uint8_t* pixels, long pitch) {
    for (int y = changed.y; y < changed.y + changed.height; ++y)
        std::memcpy(indices_.data() + static_cast<std::size_t>(y) * width_ + changed.x,
                    pixels + static_cast<std::ptrdiff_t>(y) * pitch + changed.x,
                    static_cast<std::size_t>(changed.width));
}

void KeptFrame::read(long left, long top, long right, long bottom, std::uint8_t* pixels,
                     long pitch) const {
    // Clipping moves the start, and the offsets make up for it: with left = -5, inside.x is 0 and
    // the copy lands at output column 5.
    const Area inside = clip(left, top, right, bottom, width_, height_);
    for (int y = inside.y; y < inside.y + inside.height; ++y)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y - top) * pitch + (inside.x - left),
                    indices_.data() + static_cast<std::size_t>(y) * width_ + inside.x,
                    static_cast<std::size_t>(inside.width));
}

}  // namespace platform::pixels
