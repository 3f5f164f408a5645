// The buffers a full-screen surface of the saver's is drawn into where it
// scales the frame itself: the output's own pixels at every scale.
#include "platform/wayland/surface_pixels.h"

#include <gtest/gtest.h>

namespace {

using platform::wayland::SurfacePixels;
using platform::wayland::surfacePixels;
using platform::wayland::SurfaceShape;

TEST(SurfacePixels, AreTheOutputsOwnPixelsAtEveryScale) {
    const struct {
        const char* what;
        SurfaceShape shape;
        SurfacePixels pixels;
    } cases[] = {
        {"scale 1", {1280, 720, 1, 0, 1280, 720, true, true}, {1280, 720, 1, false}},
        {"scale 2: the buffer scale",
         {640, 360, 2, 0, 1280, 720, true, true},
         {1280, 720, 2, false}},
        {"scale 2 without a viewporter",
         {640, 360, 2, 0, 1280, 720, true, false},
         {1280, 720, 2, false}},
        // sway 1.7: wl_output says 2, the surface is 1280 / 1.5 units wide.
        {"scale 1.5 said as 2, 1920 x 1080",
         {1280, 720, 2, 0, 1920, 1080, true, true},
         {1920, 1080, 1, true}},
        {"scale 1.5 said as 2, 1280 x 720",
         {853, 480, 2, 0, 1280, 720, true, true},
         {1280, 720, 1, true}},
        {"scale 1.5 said as 2, no viewporter: the compositor's rounding",
         {853, 480, 2, 0, 1280, 720, true, false},
         {1706, 960, 2, false}},
        // KWin: fractional-scale-v1.
        {"fractional scale 1.5",
         {1280, 720, 2, 180, 1920, 1080, true, true},
         {1920, 1080, 1, true}},
        {"fractional scale 1", {1280, 720, 1, 120, 1280, 720, true, true}, {1280, 720, 1, false}},
        {"a turned output", {720, 1280, 1, 0, 720, 1280, true, true}, {720, 1280, 1, false}},
        {"not full screen: the output's scale",
         {800, 600, 2, 0, 1280, 720, false, true},
         {1600, 1200, 2, false}},
        {"full screen, not the output's shape",
         {1000, 720, 1, 0, 1280, 720, true, true},
         {1000, 720, 1, false}},
        {"mode unknown", {1280, 720, 1, 0, 0, 0, true, true}, {1280, 720, 1, false}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const SurfacePixels seen = surfacePixels(each.shape);
        EXPECT_EQ(seen.width, each.pixels.width);
        EXPECT_EQ(seen.height, each.pixels.height);
        EXPECT_EQ(seen.bufferScale, each.pixels.bufferScale);
        EXPECT_EQ(seen.viewport, each.pixels.viewport);
    }
}

}  // namespace
