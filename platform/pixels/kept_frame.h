// What a display's frame holds where it has been written, as one window
// shows it: the indices, the palette, the area ever written, and whether
// the window must be drawn anew. Never written pixels show black, as they
// do on a freshly set mode. Every desktop host keeps one per window.
#pragma once

#include "platform/pixels/area.h"
#include "platform/pixels/pixel_layout.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform::pixels {

class KeptFrame {
public:
    // A new frame of `width` x `height`, with its 256 palette entries in
    // DirectDraw's layout (null while none is attached) and the rectangle left..right - 1 by
    // top..bottom - 1 that changed. A new size forgets everything kept; a new
    // palette, or pixels written for the first time, make the frame stale.
    // Returns the changed rectangle cut to the frame.
    Area take(int width, int height, const void* palette, long left, long top, long right,
              long bottom);

    // The area's indices from the frame's rows `pitch` apart.
    void copy(Area changed, const std::uint8_t* pixels, long pitch);

    // The indices of the rectangle left..right - 1 by top..bottom - 1 into
    // rows `pitch` apart, `pixels` at its top-left; whatever of it lies
    // outside the frame is left as it is.
    void read(long left, long top, long right, long bottom, std::uint8_t* pixels, long pitch) const;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t* indices() { return indices_.data(); }
    Area shown() const { return shown_; }  // bounding box of every pixel written
    // The 256 entries, or null while the frame has none (all black).
    const PaletteEntry* palette() const { return hasPalette_ ? palette_.data() : nullptr; }

    // The whole window needs drawing: it is new, exposed or resized, or the
    // frame changed in a way a partial drawing cannot show.
    bool stale() const { return stale_; }
    void markStale() { stale_ = true; }
    void markDrawn() { stale_ = false; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> indices_;
    Area shown_;
    std::array<PaletteEntry, 256> palette_{};
    bool hasPalette_ = false;
    bool stale_ = true;
};

}  // namespace platform::pixels
