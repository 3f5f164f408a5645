// What a screenshot of the running saver must show, judged against the
// image's own palette as the program should have converted it.
#pragma once

#include "tests/support/image_palette.h"
#include "tests/support/virtual_screen.h"

#include <array>
#include <cstdint>
#include <string>

struct SaverScreenshot {
    long foreignPixels = 0;    // inside the shown rectangle, not a palette colour
    int distinctColours = 0;   // inside the shown rectangle
    int brightestMinimum = 0;  // the brightest pixel's smallest component
    bool bandUniform = false;  // the two-pixel band outside is one colour
    std::uint32_t bandColour = 0;
};

// The shown rectangle is (2, 2)-(638, 478), right and bottom exclusive.
SaverScreenshot examineScreenshot(const RgbImage& image,
                                  const std::array<std::uint32_t, 256>& palette);

// How many pixels of the shown rectangle differ between two screenshots.
long changedPixels(const RgbImage& first, const RgbImage& second);
