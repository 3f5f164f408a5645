// The saver's full-screen surface on one output, and what its events reach.
//
// Each surface is an xdg_toplevel made full screen on its output. Where the
// compositor scales, the 640 x 480 frame goes to it as it is, on a
// subsurface that the compositor scales to fit (aspect kept) over a black
// background of one pixel scaled to the whole output; elsewhere the frame is
// scaled here into a buffer of the output's own pixels. Two buffers per
// surface: one is written while the compositor holds the other. A surface
// is drawn only once the compositor has shown the last frame (its frame
// callback): one it does not show is not drawn at all.
#pragma once

#include "platform/pixels/area.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/palette_rows.h"
#include "platform/wayland/shm_buffer.h"

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;

namespace platform::wayland {

struct Globals;
struct Output;
class DisplayContents;
class DesktopHold;

// What a surface's events reach: parts of the client that owns it.
struct ScreenLinks {
    const Globals& globals;
    DisplayContents& contents;
    DesktopHold& hold;
    bool compositorScales;  // chosen once connected
};

// One of the two buffers of a surface.
struct Slot {
    std::unique_ptr<ShmBuffer> buffer;
    // The damage of the frames since it was last drawn: what it does not
    // show yet (missed_parts.h).
    std::vector<pixels::Area> missed;
    std::uint64_t generation = 0;  // of the content it was drawn whole from
};

// The xdg-shell side: the objects, and what the compositor last asked for.
struct Shell {
    xdg_surface* surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;  // asked for none
    int askedWidth = 0;                                 // the size the compositor asked for
    int askedHeight = 0;
    bool askedFullScreen = false;
    // As the last configure said; a surface that was full screen and is
    // no longer asks again, and counts as the desktop's hold lost.
    bool fullScreen = false;
    bool everFullScreen = false;
    bool configured = false;
};

// The compositor's scaling: the frame's surface over the background.
struct CompositorScaling {
    wl_surface* frameSurface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* frameViewport = nullptr;
    std::unique_ptr<ShmBuffer> black;  // the background's one pixel
};

// The surface's size: in the compositor's units, and in buffer pixels
// where the saver scales (the output's own pixels, and their scale: the
// surface's buffer scale, whole outputs' scales only).
struct Size {
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int bufferScale = 1;
    int shownBufferScale = 1;   // as last committed
    int preferredScale120 = 0;  // the compositor's (fractional-scale-v1), in 120ths; 0: none
};

// What is drawn, and where.
struct Drawing {
    pixels::Area target;  // where the frame lies on the surface
    int placedFrameWidth = 0;
    int placedFrameHeight = 0;
    std::array<Slot, 2> slots;
    std::vector<pixels::Area> damage;  // frame areas not yet handed over
    std::uint64_t coloursGeneration = 0;
    pixels::Colours colours{};
    pixels::FrameScaler scaler;  // scaling here
    wl_callback* frameCallback = nullptr;
    std::int64_t askedForFrameMs = 0;  // when the pending callback was asked for
};

struct Screen {
    ScreenLinks* links = nullptr;
    Output* output = nullptr;
    int display = 0;  // whose frame it shows
    wl_surface* surface = nullptr;
    // Where the compositor scales, the black background's (one pixel to the
    // whole surface); where the saver does, its buffer's at a fractional
    // scale (the output's own pixels onto the surface).
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    Shell shell;
    CompositorScaling compositor;
    Size size;
    Drawing drawing;

    bool scaledByCompositor() const { return compositor.frameSurface != nullptr; }
    wl_surface* drawnSurface() const {
        return compositor.frameSurface ? compositor.frameSurface : surface;
    }
};

}  // namespace platform::wayland
