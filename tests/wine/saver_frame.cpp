/*
 * Measures screenshots of the saver by splitting the pixels into a shown rectangle and the
 * two-pixel band around it. One function sums up a single frame as counts and extremes, leaving
 * the thresholds to the tests; the other compares two frames to show motion. Both use the same
 * rectangle constants and keep nothing between calls.
 */
#include "tests/wine/saver_frame.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

constexpr int shownLeft = 2, shownTop = 2, shownRight = 638, shownBottom = 478;

bool insideShown(int x, int y) {
    return x >= shownLeft && x < shownRight && y >= shownTop && y < shownBottom;
}

}  // namespace

SaverScreenshot examineScreenshot(const RgbImage& image,
                                  const std::array<std::uint32_t, 256>& palette) {
    SaverScreenshot result;
    // Any other size returns the defaults: foreignPixels is 0 as for a good frame, but
    // distinctColours stays 0 and bandUniform false.
    if (image.width != 640 || image.height != 480) return result;
    const std::set<std::uint32_t> paletteColours(palette.begin(), palette.end());
    std::set<std::uint32_t> shownColours;
    std::set<std::uint32_t> bandColours;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.at(x, y);
            if (!insideShown(x, y)) {
                bandColours.insert(pixel);
                continue;
            }
            shownColours.insert(pixel);
            if (paletteColours.count(pixel) == 0) ++result.foreignPixels;
        }
    }
    result.distinctColours = static_cast<int>(shownColours.size());
    for (std::uint32_t colour : shownColours) {
        // The weakest component tells how near white a colour is: 0xFFE0E0 gives 224, pure red 0.
        const int smallest =
            std::min({int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)});
        result.brightestMinimum = std::max(result.brightestMinimum, smallest);
    }
    result.bandUniform = bandColours.size() == 1;
    result.bandColour = bandColours.empty() ? 0 : *bandColours.begin();
    return result;
}

long changedPixels(const RgbImage& first, const RgbImage& second) {
    // Frames of different sizes give -1, which also fails a "more than 1000" check.
    if (first.width != second.width || first.height != second.height) return -1;
    long changed = 0;
    for (int y = shownTop; y < std::min(shownBottom, first.height); ++y) {
        for (int x = shownLeft; x < std::min(shownRight, first.width); ++x) {
            if (first.at(x, y) != second.at(x, y)) ++changed;
        }
    }
    return changed;
}
