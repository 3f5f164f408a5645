#include "platform/wayland/surface_pixels.h"

#include <algorithm>
#include <cstdlib>

namespace platform::wayland {

SurfacePixels surfacePixels(const SurfaceShape& shape) {
    const int scale = std::max(shape.outputScale, 1);
    SurfacePixels pixels{shape.width * scale, shape.height * scale, scale, false};
    if (shape.preferredScale120 > 0 && shape.viewporter) {
        // The compositor says the scale: the surface's size at it, rounded.
        pixels.width = (shape.width * shape.preferredScale120 + 60) / 120;
        pixels.height = (shape.height * shape.preferredScale120 + 60) / 120;
        pixels.bufferScale = 1;
    } else if (shape.fullScreen && shape.modeWidth > 0 && shape.modeHeight > 0 &&
               shape.viewporter) {
        // A surface over the whole output: its pixels, if of the same shape
        // (within a pixel), where they are no whole multiple of the surface.
        const long long skew = static_cast<long long>(shape.modeWidth) * shape.height -
                               static_cast<long long>(shape.modeHeight) * shape.width;
        const bool sameShape = std::llabs(skew) <= std::max(shape.modeWidth, shape.modeHeight);
        const bool wholeScale =
            shape.modeWidth == pixels.width && shape.modeHeight == pixels.height;
        if (sameShape && !wholeScale) {
            pixels.width = shape.modeWidth;
            pixels.height = shape.modeHeight;
            pixels.bufferScale = 1;
        }
    }
    pixels.viewport =
        pixels.bufferScale == 1 && (pixels.width != shape.width || pixels.height != shape.height);
    return pixels;
}

}  // namespace platform::wayland
