// The way of this process scaling the frame, into a shared image of the
// window's size, handing the server only the changed parts, ready to copy.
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
    auto scale = [&](Area frameArea) {
        const int rowBytes = s.image->bytes_per_line;
        switch (s.layout.bytesPerPixel) {
            case 1:
                s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours,
                               reinterpret_cast<std::uint8_t*>(s.image->data), rowBytes);
                break;
            case 2:
                s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours,
                               reinterpret_cast<std::uint16_t*>(s.image->data), rowBytes);
                break;
            default:
                s.mapping.draw(frame.remembered, frame.pitch, frameArea, s.colours,
                               reinterpret_cast<std::uint32_t*>(s.image->data), rowBytes);
        }
    };
    auto put = [&](Area windowArea) {
        if (windowArea.empty()) return;
        XShmPutImage(s.display, s.window, s.gc, s.image, windowArea.x, windowArea.y, windowArea.x,
                     windowArea.y, static_cast<unsigned>(windowArea.width),
                     static_cast<unsigned>(windowArea.height), False);
    };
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
            for (const Span& span : s.changedColumns.spans(scaledSpanGap)) {
                const Area part{span.left, bandTop, span.right - span.left, bandBottom - bandTop};
                scale(part);
                put(s.mapping.windowAreaOf(part));
            }
        }
    } else {
        if (!area.empty()) scale(area);
        put(whole ? Area{0, 0, s.windowWidth, s.windowHeight} : s.mapping.windowAreaOf(area));
    }
}

}  // namespace platform::x11
