/*
 * Rectangle arithmetic in whole pixels: bounding box, cutting to bounds, and fitting a frame into
 * a window with its aspect ratio kept.
 */
#include "platform/pixels/area.h"

#include <algorithm>

namespace platform::pixels {

Area unite(Area a, Area b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return Area{left, top, right - left, bottom - top};
}

Area clip(long left, long top, long right, long bottom, long width, long height) {
    // The far edges are clamped from x and y upwards, so a size never turns negative: left 700,
    // right 900 in width 640 gives x 640, width 0. Width and height must not be negative.
    const long x = std::clamp(left, 0L, width);
    const long y = std::clamp(top, 0L, height);
    const long x2 = std::clamp(right, x, width);
    const long y2 = std::clamp(bottom, y, height);
    return Area{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x2 - x),
                static_cast<int>(y2 - y)};
}

Area fitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    // Cross products compare the aspect ratios without division. For 640x480 in 1920x1080, wide is
    // 921600 and tall 691200, so the height is 1080, the width (691200 + 240) / 480 = 1440, and x
    // is 240.
    const long long wide = static_cast<long long>(windowWidth) * frameHeight;
    const long long tall = static_cast<long long>(windowHeight) * frameWidth;
    Area area;
    if (wide >= tall) {  // bars left and right
        area.height = windowHeight;
        area.width = static_cast<int>((tall + frameHeight / 2) / frameHeight);
    } else {  // bars above and below
        area.width = windowWidth;
        area.height = static_cast<int>((wide + frameWidth / 2) / frameWidth);
    }
    area.x = (windowWidth - area.width) / 2;
    area.y = (windowHeight - area.height) / 2;
    return area;
}

}  // namespace platform::pixels
