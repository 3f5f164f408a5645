// The way of the X server scaling the frame: the frame's colours go into a
// shared image of the frame's size, and the Render extension scales them
// onto the window (nearest pixel).
#include "platform/x11/presenter_state.h"

#include <algorithm>

namespace platform::x11 {
namespace {

using pixels::Area;
using pixels::Span;

// Rows of frame pixels that go to the window together: the bounding
// box of what changed in them, one composite each.
constexpr int bandRows = 16;

// The area's indices into pixels of the image's rows, remembering the
// fresh ones; hands on each band's bounding box of converted pixels.
template <typename Pixel, typename Show>
void convertArea(XImage* image, const FrameIndices& frame, Area area,
                 const pixels::Colours& colours, Show show) {
    const int left = area.x;
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    Span band{right, left};
    int bandTop = area.y;
    for (int y = area.y; y < bottom; ++y) {
        std::uint8_t* kept = frame.remembered + y * frame.pitch;
        auto* out = reinterpret_cast<Pixel*>(image->data + y * image->bytes_per_line);
        Span converted{left, right};
        if (frame.fresh)
            converted = pixels::convertChangedRow(frame.fresh + y * frame.freshPitch, kept, left,
                                                  right, colours, out);
        else
            pixels::convertRow(kept, left, right, colours, out);
        if (!converted.empty()) {
            if (band.empty()) bandTop = y;
            band.left = std::min(band.left, converted.left);
            band.right = std::max(band.right, converted.right);
        }
        if (!band.empty() && (y + 1 - bandTop == bandRows || y + 1 == bottom)) {
            show(Area{band.left, bandTop, band.right - band.left, y + 1 - bandTop});
            band = Span{right, left};
        }
    }
}

}  // namespace

bool makeFrameImage(FramePresenter::State& s, int width, int height) {
    Display* display = s.display;
    // The server reads the frame straight from the segment where it offers
    // pixmaps in it, with no copy into a pixmap of its own (such a pixmap is
    // the server's to write too).
    s.sharedPixmap = s.pixmapsShared;
    s.image = s.sharedImage(width, height, s.sharedPixmap);
    if (!s.image) return false;
    s.pixmap = s.sharedPixmap
                   ? XShmCreatePixmap(display, s.window, s.segment.shmaddr, &s.segment,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      static_cast<unsigned>(s.depth))
                   : XCreatePixmap(display, s.window, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), static_cast<unsigned>(s.depth));
    if (s.sharedPixmap)
        s.fence = XCreatePixmap(display, s.window, 1, 1, static_cast<unsigned>(s.depth));
    s.source = XRenderCreatePicture(display, s.pixmap, s.format, 0, nullptr);
    XRenderSetPictureFilter(display, s.source, FilterNearest, nullptr, 0);
    // Never-written pixels are black, as on a freshly set mode.
    const XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangle(display, PictOpSrc, s.source, &black, 0, 0, static_cast<unsigned>(width),
                         static_cast<unsigned>(height));
    return true;
}

void scaleOnServer(FramePresenter::State& s, int width, int height) {
    // Window pixel (x, y) of the target shows frame pixel
    // (x * width / target width, y * height / target height).
    XTransform transform{};
    transform.matrix[0][0] = XDoubleToFixed(static_cast<double>(width) / s.target.width);
    transform.matrix[1][1] = XDoubleToFixed(static_cast<double>(height) / s.target.height);
    transform.matrix[2][2] = XDoubleToFixed(1.0);
    XRenderSetPictureTransform(s.display, s.source, &transform);
}

void drawScaledByServer(FramePresenter::State& s, const FrameIndices& frame, Area area,
                        bool whole) {
    Display* display = s.display;
    if (whole) {
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(display, PictOpSrc, s.destination, &black, 0, 0,
                             static_cast<unsigned>(s.windowWidth),
                             static_cast<unsigned>(s.windowHeight));
    }
    // The area's colours into the shared image, band by band.
    s.bands.clear();
    auto show = [&](Area band) { s.bands.push_back(band); };
    FrameIndices indices = frame;
    if (whole) indices.fresh = nullptr;
    pixels::withPixelType(s.layout.bytesPerPixel, [&](auto pixel) {
        convertArea<decltype(pixel)>(s.image, indices, area, s.colours, show);
    });
    // Onto the pixmap, unless the pixmap is that image, before any band is
    // scaled from it onto the window: only the window pixels whose nearest
    // frame pixels lie in a changed band.
    if (!s.sharedPixmap) {
        for (const Area& band : s.bands) s.puts.put(s.pixmap, *s.image, band.x, band.y, band);
        s.puts.finish();
    }
    for (const Area& band : s.bands) {
        const Area windowArea = s.mapping.windowAreaOf(band);
        if (windowArea.empty()) continue;
        XRenderComposite(display, PictOpSrc, s.source, None, s.destination,
                         windowArea.x - s.target.x, windowArea.y - s.target.y, 0, 0, windowArea.x,
                         windowArea.y, static_cast<unsigned>(windowArea.width),
                         static_cast<unsigned>(windowArea.height));
    }
    // A shared pixmap is read as the server composites, which no event
    // reports: a one-pixel put after the composites, whose completion says
    // that they are done too, is the frame's last.
    if (s.sharedPixmap) s.puts.put(s.fence, *s.image, 0, 0, Area{0, 0, 1, 1});
}

}  // namespace platform::x11
