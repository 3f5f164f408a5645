// Rectangles of frame or window pixels, and where a frame lands in a window.
#pragma once

namespace platform::pixels {

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Area&) const = default;
};

// The smallest area holding both (an empty one adds nothing).
Area unite(Area a, Area b);

// The rectangle left..right - 1 by top..bottom - 1, cut to the part inside
// width by height.
Area clip(long left, long top, long right, long bottom, long width, long height);

// Where a frame lands in a window: as large as fits, centred, black bars
// on the two sides where the aspect ratios differ.
Area fitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

}  // namespace platform::pixels
