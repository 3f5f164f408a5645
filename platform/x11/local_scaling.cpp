// The way of this process scaling the frame, into a shared image of the
// window's size, handing the server only the changed parts, ready to copy:
// each packed in the segment at its own width, so that the server is handed
// whole rows of an image. Xvfb and Xorg's software drawing copy those
// plainly, where a part of a wider image goes through a scratch pixmap
// (0.77 to 0.84 of what marevo and Xvfb took together, measured side by side).
#include "platform/x11/presenter_state.h"

#include <algorithm>
#include <cstring>

namespace platform::x11 {
namespace {

using pixels::Area;

// The window pixels of the frame area through the mapping, rows `rowBytes`
// apart from `window`, which shows the window pixel `origin`.
void scale(FramePresenter::State& s, const FrameIndices& frame, Area frameArea, char* window,
           int rowBytes, Area origin) {
    s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours, window,
                   s.layout.bytesPerPixel, rowBytes, origin);
}

// The frame area's window pixels packed after the frame's earlier parts,
// rows padded as the server pads them, and put.
void putPacked(FramePresenter::State& s, const FrameIndices& frame, Area frameArea) {
    const Area windowArea = s.mapping.windowAreaOf(frameArea);
    if (windowArea.empty()) return;
    XImage packed = *s.image;
    packed.width = windowArea.width;
    packed.height = windowArea.height;
    const int pad = s.image->bitmap_pad;
    packed.bytes_per_line =
        (windowArea.width * s.image->bits_per_pixel + pad - 1) / pad * (pad / 8);
    const std::size_t bytes = static_cast<std::size_t>(packed.bytes_per_line) * windowArea.height;
    const std::size_t capacity = static_cast<std::size_t>(s.image->bytes_per_line) * s.windowHeight;
    if (s.packedBytes + bytes > capacity) {
        // More parts than a window's worth (their rows' padding): the
        // segment again from its start, once the server has read it.
        s.puts.finish();
        s.puts.await();
        s.packedBytes = 0;
    }
    packed.data = s.image->data + s.packedBytes;
    s.packedBytes += (bytes + 63) / 64 * 64;  // each part on a cache line of its own
    scale(s, frame, frameArea, packed.data, packed.bytes_per_line, windowArea);
    s.puts.put(s.window, packed, 0, 0, windowArea);
}

}  // namespace

void makeWindowImage(FramePresenter::State& s) {
    s.dropImage();
    s.image = s.sharedImage(s.windowWidth, s.windowHeight);
}

void drawScaledHere(FramePresenter::State& s, const FrameIndices& frame, Area area, bool whole) {
    // Scaled into the window's image, converted on the way.
    if (whole)  // black is pixel 0 in a packed layout
        std::memset(s.image->data, s.indexed ? s.darkest : 0,
                    static_cast<std::size_t>(s.image->bytes_per_line) * s.windowHeight);
    if (frame.fresh && !whole) {
        // Only the parts whose indices changed.
        s.changedParts.clear();
        pixels::keepChangedParts(frame.fresh, frame.freshPitch, frame.remembered, frame.pitch, area,
                                 s.changedColumns, s.changedParts);
        for (const Area& part : s.changedParts) putPacked(s, frame, part);
    } else {
        // The area in its place in the window's image.
        if (!area.empty()) scale(s, frame, area, s.image->data, s.image->bytes_per_line, Area{});
        const Area windowArea =
            whole ? Area{0, 0, s.windowWidth, s.windowHeight} : s.mapping.windowAreaOf(area);
        if (!windowArea.empty())
            s.puts.put(s.window, *s.image, windowArea.x, windowArea.y, windowArea);
    }
}

}  // namespace platform::x11
