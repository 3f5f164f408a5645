/*
 * Fits a 640 x 480 frame into a screenshot and judges it in two passes. The first sorts every
 * screen pixel by its centre into outside, edge band or inside; the second walks the frame's own
 * pixels and takes one screen pixel for each. Two views are compared by those samples alone.
 */
#include "tests/support/frame_view.h"

#include <algorithm>

FrameView examineFrame(const RgbImage& shot, const std::set<std::uint32_t>& palette,
                       const JudgedRectangle& judged) {
    FrameView seen;
    if (shot.width == 0 || shot.height == 0) return seen;
    // For a 1920 x 1080 shot the scale is min(3, 2.25) = 2.25, so the frame is 1440 pixels wide,
    // with bars of 240 left and right and none above.
    const double scale = std::min(shot.width / 640.0, shot.height / 480.0);
    const double frameX = (shot.width - 640 * scale) / 2, frameY = (shot.height - 480 * scale) / 2;
    const double left = frameX + judged.inset * scale,
                 right = frameX + (640 - judged.inset) * scale;
    const double top = frameY + judged.inset * scale,
                 bottom = frameY + (480 - judged.inset) * scale;
    const double band = judged.band;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; ++y) {
        const double cy = y + 0.5;
        for (int x = 0; x < shot.width; ++x) {
            const double cx = x + 0.5;
            const std::uint32_t colour = shot.at(x, y);
            if (cx < left - band || cx >= right + band || cy < top - band || cy >= bottom + band) {
                seen.litOutside += colour != 0;
            } else if (cx >= left + band && cx < right - band && cy >= top + band &&
                       cy < bottom - band) {
                colours.insert(colour);
                seen.foreignPixels += palette.count(colour) == 0;
            }
        }
    }
    seen.distinctColours = static_cast<int>(colours.size());
    // The number of samples is fixed whatever the screen size, so an index names the same frame
    // pixel in every non-empty view.
    for (int py = 2; py < 478; ++py) {
        for (int px = 2; px < 638; ++px) {
            const int x = static_cast<int>(frameX + (px + 0.5) * scale);
            const int y = static_cast<int>(frameY + (py + 0.5) * scale);
            seen.frame.push_back(shot.at(x, y));
        }
    }
    return seen;
}

long framesDiffer(const FrameView& a, const FrameView& b) {
    long differing = 0;
    for (std::size_t i = 0; i < a.frame.size() && i < b.frame.size(); ++i)
        differing += a.frame[i] != b.frame[i];
    return differing;
}
