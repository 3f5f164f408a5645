// What the frame presenter's two ways share: the window, its pixels, the
// shared image and what the server draws with. Only the presenter's own
// files include this.
#pragma once

#include "platform/pixels/area.h"
#include "platform/pixels/changed_parts.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/palette_rows.h"
#include "platform/pixels/pixel_layout.h"
#include "platform/x11/frame_presenter.h"
#include "platform/x11/image_puts.h"
#include "platform/x11/shared_image.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::x11 {

struct FramePresenter::State {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    pixels::PixelLayout layout;
    bool indexed = false;    // shown through `colormap`
    bool scaleHere = false;  // into an image of the window's size
    Colormap colormap = 0;
    pixels::Colours colours{};
    std::uint8_t darkest = 0;  // the index that shows black best
    XShmSegmentInfo segment{};
    XImage* image = nullptr;     // frame size (packed) or window size (indexed)
    Pixmap pixmap = 0;           // the frame on the server (packed)
    bool pixmapsShared = false;  // the server makes pixmaps in shared segments
    bool sharedPixmap = false;   // `pixmap` is `image`'s segment
    Pixmap fence = 0;            // with a shared pixmap: a pixel put after the composites
    GC gc = nullptr;
    XRenderPictFormat* format = nullptr;
    Picture source = 0;
    Picture destination = 0;
    int width = 0;  // frame size the image and pixmap have
    int height = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    pixels::Area target;
    pixels::FrameScaler mapping;            // which window pixels show which frame pixels
    pixels::ChangedColumns changedColumns;  // of the band being compared
    std::vector<pixels::Area> changedParts;  // scaled here, in this frame
    ImagePuts puts;                         // of `image`, one completion event a frame
    std::size_t packedBytes = 0;      // of `image`'s segment taken by this frame's packed parts
    std::vector<pixels::Area> bands;  // converted for the server to scale, in this frame

    ~State() {
        if (!display) return;
        if (destination) XRenderFreePicture(display, destination);
        dropPicture();
        dropImage();
        if (gc) XFreeGC(display, gc);
        if (colormap) XFreeColormap(display, colormap);
        XSync(display, False);
    }

    XImage* sharedImage(int imageWidth, int imageHeight, bool serverWrites = false) {
        return makeSharedImage(display, visual, depth, layout.bytesPerPixel, segment, imageWidth,
                               imageHeight, serverWrites);
    }

    void dropPicture() {
        if (source) XRenderFreePicture(display, source);
        if (pixmap) XFreePixmap(display, pixmap);
        if (fence) XFreePixmap(display, fence);
        source = 0;
        pixmap = 0;
        fence = 0;
    }

    void dropImage() { dropSharedImage(display, segment, image); }
};

// The indices the presenter draws from: rows `pitch` apart in `remembered`;
// with `fresh` (rows `freshPitch` apart) the new ones of the area, which are
// remembered as they are converted.
struct FrameIndices {
    std::uint8_t* remembered;
    long pitch;
    const std::uint8_t* fresh;
    long freshPitch;
};

// Scaled by the server (server_scaling.cpp): an image and a pixmap of the
// frame's size; the window's scale; the area drawn.
bool makeFrameImage(FramePresenter::State& s, int width, int height);
void scaleOnServer(FramePresenter::State& s, int width, int height);
void drawScaledByServer(FramePresenter::State& s, const FrameIndices& frame, pixels::Area area,
                        bool whole);

// Scaled here (local_scaling.cpp): an image of the window's size; the area
// drawn.
void makeWindowImage(FramePresenter::State& s);
void drawScaledHere(FramePresenter::State& s, const FrameIndices& frame, pixels::Area area,
                    bool whole);

}  // namespace platform::x11
