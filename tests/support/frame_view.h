// A screenshot of one monitor or output judged against the 640 x 480 frame
// the saver fits into it (as large as fits, centred, black bars around
// it): the frame sampled at the centre of every pixel of (2, 2)-(638, 478),
// and what lies where.
#pragma once

#include "tests/support/virtual_screen.h"

#include <cstdint>
#include <set>
#include <vector>

struct FrameView {
    std::vector<std::uint32_t> frame;  // 636 x 476 samples, row after row
    long litOutside = 0;               // lit pixels in the bars (and the band)
    long foreignPixels = 0;            // inside, not a palette colour
    int distinctColours = 0;           // inside
};

// The rectangle the counts judge: the frame less `inset` frame pixels on
// each side. Pixels within `band` screen pixels of its edge count as
// neither inside nor outside: rounding may put them on either side.
struct JudgedRectangle {
    int inset = 0;
    double band = 2;
};

// Empty for an empty screenshot.
FrameView examineFrame(const RgbImage& shot, const std::set<std::uint32_t>& palette,
                       const JudgedRectangle& judged);

// How many samples two views of one screen differ in.
long framesDiffer(const FrameView& a, const FrameView& b);
