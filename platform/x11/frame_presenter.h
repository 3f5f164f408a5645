// Presenting through the X server into any window (the saver's own, or one
// another program lends it), in the window visual's own pixels, two ways:
//   - scaled by the server: the frame's colours go into a shared memory
//     image of the frame's own size and the Render extension scales it
//     onto the window (nearest pixel). This process writes only the frame's
//     pixels, and a server with a graphics card's acceleration (DRI3) does
//     the scaling there, nearly for free.
//   - scaled here, into a shared image of the window's size, handing the
//     server only the changed parts, ready to copy. A server that draws in
//     software (Xvfb, Xorg's dummy or framebuffer drivers, VNC servers)
//     copies pixels at a fraction of what its Render scaling costs per pixel.
// By default a server with DRI3 scales, any other gets ready pixels. On an
// 8-bit PseudoColor visual the window gets a colormap of its own holding
// the palette, so every colour shows exactly, and the indices are always
// scaled here (Render would turn them into colours and back, and lose some).
#pragma once

#include "platform/desktop/scaling.h"
#include "platform/pixels/area.h"
#include "platform/pixels/kept_frame.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>

namespace platform::x11 {

using pixels::Area;

// Who scales the frame: as the server suits (see above), or one way asked
// for.
using desktop::Scaling;

class FramePresenter {
public:
    // Null when the window is not on a local X server with shared memory
    // images, or its visual cannot show the frame, or the server scaling
    // needs Render and it has none.
    static std::unique_ptr<FramePresenter> attach(Display* display, Window window,
                                                  Scaling scaling = Scaling::suited);
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Whether the X resource is the window or something drawing onto it.
    bool drawsWith(unsigned long resource) const;

    // The colours of the indices from now on: the 256 entries, or none
    // (all black). On a PseudoColor visual the window shows them at once.
    void usePalette(const pixels::PaletteEntry* palette);

    // Shows the frame's area `changed`. `remembered` holds the indices
    // shown so far (rows `pitch` apart). With `fresh`, the area's new indices
    // come from there (rows `freshPitch` apart) and are remembered; only
    // those that differ from the remembered ones need converting again.
    // With `whole`, the window is blackened first and the area `shown` of
    // `remembered` is shown instead. False when the X server refused.
    bool draw(std::uint8_t* remembered, long pitch, int width, int height, Area changed, Area shown,
              bool whole, const std::uint8_t* fresh = nullptr, long freshPitch = 0);

    // Whether the last frame's drawing has not been seen done: the next
    // draw then reads the connection (and takes in whatever else came).
    bool awaitingServer() const;

    // What the two ways share; each way's drawing is in a file of its own.
    struct State;

private:
    explicit FramePresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform::x11
