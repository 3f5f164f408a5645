// The size of the buffers a full-screen surface is drawn into where the
// saver scales the frame itself: the output's own pixels, so that the frame
// is scaled once, here, with sharp blocks. A buffer of the surface's size in
// the compositor's units would be enlarged again by the compositor (a
// scale 2 output showed 331 of the frame's 480 rows, a scale 1.5 one blocks
// scaled twice). A whole scale goes to the compositor as the buffer scale; a
// fractional one through the surface's viewport.
#pragma once

namespace platform::wayland {

struct SurfaceShape {
    int width = 0;  // the surface, in the compositor's units
    int height = 0;
    int outputScale = 1;        // wl_output.scale: a fractional one rounded up
    int preferredScale120 = 0;  // fractional-scale-v1's, in 120ths; 0: none said
    int modeWidth = 0;          // the output's pixels, as it is turned; 0: unknown
    int modeHeight = 0;
    bool fullScreen = false;  // the surface covers the output
    bool viewporter = false;  // the compositor scales a buffer onto a surface
};

struct SurfacePixels {
    int width = 0;  // the buffers'
    int height = 0;
    int bufferScale = 1;
    bool viewport = false;  // the buffers onto the surface's size by its viewport
};

SurfacePixels surfacePixels(const SurfaceShape& shape);

}  // namespace platform::wayland
