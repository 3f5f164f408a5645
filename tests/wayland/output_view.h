// One output's screenshot judged against the 640 x 480 frame it must show:
// as large as fits, centred, black bars around it, palette colours only.
#pragma once

#include "tests/support/virtual_screen.h"

#include <cstdint>
#include <set>
#include <vector>

struct OutputView {
    std::vector<std::uint32_t> frame;  // one sample per frame pixel inside the edge band
    long litOutside = 0;               // lit pixels in the bars
    long foreignPixels = 0;            // inside the frame, not a palette colour
    int distinctColours = 0;           // inside the frame
};

// Pixels within two of the frame's edge are judged by neither count: the
// compositor's rounding may put them on either side.
OutputView examineOutput(const RgbImage& shot, const std::set<std::uint32_t>& palette);

// How many samples two views of one output differ in.
long framesDiffer(const OutputView& a, const OutputView& b);
