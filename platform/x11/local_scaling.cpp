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
using pixels::Span;

// The changed parts go as spans of bands of these many rows, runs of
// changed columns closer than the gap joined: about 60 % of the frame's
// pixels for 70 requests a frame, where a frame 17 ms on changes in half
// its pixels, scattered over all of it.
constexpr int scaledBandRows = 8;
constexpr int scaledSpanGap = 32;

// The window pixels of the frame area through the mapping, rows `rowBytes`
// apart from `window`, which shows the window pixel `origin`.
void scale(FramePresenter::State& s, const FrameIndices& frame, Area frameArea, char* window,
           int rowBytes, Area origin) {
    switch (s.layout.bytesPerPixel) {
        case 1:
            s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours,
                           reinterpret_cast<std::uint8_t*>(window), rowBytes, origin);
            break;
        case 2:
            s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours,
                           reinterpret_cast<std::uint16_t*>(window), rowBytes, origin);
            break;
        default:
            s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours,
                           reinterpret_cast<std::uint32_t*>(window), rowBytes, origin);
    }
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
        // Only the parts whose indices changed, band by band.
        const int right = area.x + area.width;
        const int bottom = area.y + area.height;
        for (int bandTop = area.y; bandTop < bottom; bandTop += scaledBandRows) {
            const int bandBottom = std::min(bandTop + scaledBandRows, bottom);
            s.changedColumns.start(area.x, right);
            for (int y = bandTop; y < bandBottom; ++y)
                s.changedColumns.keepRow(frame.fresh + y * frame.freshPitch,
                                         frame.remembered + y * frame.pitch);
            for (const Span& span : s.changedColumns.spans(scaledSpanGap))
                putPacked(s, frame,
                          Area{span.left, bandTop, span.right - span.left, bandBottom - bandTop});
        }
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
