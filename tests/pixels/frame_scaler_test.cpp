// The SDL host's frame scaling: where the frame lands, and that the fast
// row paths give exactly the nearest-pixel frame without touching anything
// outside the area they were asked to draw.
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/pixel_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::pixels::Area;
using platform::pixels::fitFrame;
using platform::pixels::FrameScaler;

void expectArea(Area actual, Area expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
}

TEST(FitFrame, KeepsTheAspectWithBarsOnTheSidesThatDiffer) {
    struct Case {
        int windowWidth, windowHeight;
        Area expected;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},      // the frame's own size
        {1024, 768, {0, 0, 1024, 768}},    // same aspect: no bars
        {1280, 720, {160, 0, 960, 720}},   // wide: bars left and right
        {1280, 1024, {0, 32, 1280, 960}},  // tall: bars above and below
        {1366, 768, {171, 0, 1024, 768}},  // odd bar widths: centred, rounded down
        {320, 200, {26, 0, 267, 200}},     // smaller than the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight);
        expectArea(fitFrame(640, 480, c.windowWidth, c.windowHeight), c.expected);
    }
    EXPECT_TRUE(fitFrame(640, 480, 0, 768).empty());
    EXPECT_TRUE(fitFrame(0, 480, 1024, 768).empty());
}

// The colour every window pixel should show: that of the frame pixel
// nearest to its centre, as a pixel of the size (its low bytes).
template <typename Pixel>
Pixel expectedPixel(const std::vector<std::uint8_t>& frame, int width, int height,
                    const std::array<std::uint32_t, 256>& colours, Area target, int x, int y) {
    const int column = static_cast<int>((2LL * (x - target.x) + 1) * width / (2LL * target.width));
    const int row = static_cast<int>((2LL * (y - target.y) + 1) * height / (2LL * target.height));
    return static_cast<Pixel>(colours[frame[static_cast<std::size_t>(row * width + column)]]);
}

// Draws the area into a window of `untouched` pixels, through the
// processor's vectors where it has them or without, and compares each
// window pixel with the nearest-pixel colour (or `untouched` outside what
// was drawn); a few of the wrong ones are reported. The window's rows are
// padded as an X image's are (the pitch is not the width) or, `packed`, the
// drawn pixels alone lie back to back as the X presenter packs a part, one
// row of `untouched` after them.
template <typename Pixel>
void expectNearestPixels(const std::vector<std::uint8_t>& frame, int width, int height,
                         const std::array<std::uint32_t, 256>& colours, int windowWidth,
                         int windowHeight, Area area, bool vectors, bool packed) {
    constexpr auto untouched = static_cast<Pixel>(0x12345678u);
    const Area target = fitFrame(width, height, windowWidth, windowHeight);
    FrameScaler scaler;
    scaler.configure(width, height, target, vectors);
    const Area drawn = scaler.windowAreaOf(area);
    // The window pixels the buffer holds.
    const Area held = packed ? Area{drawn.x, drawn.y, drawn.width, drawn.height + 1}
                             : Area{0, 0, windowWidth + 3, windowHeight};
    if (held.empty()) return;
    std::vector<Pixel> pixels(static_cast<std::size_t>(held.width) * held.height, untouched);
    scaler.draw(frame.data(), width, area, colours, static_cast<void*>(pixels.data()),
                static_cast<int>(sizeof(Pixel)), held.width * static_cast<long>(sizeof(Pixel)),
                Area{held.x, held.y, 0, 0});
    int wrong = 0;
    for (int y = held.y; y < held.y + held.height && wrong < 5; ++y) {
        for (int x = held.x; x < held.x + held.width && wrong < 5; ++x) {
            const bool inside = x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y &&
                                y < drawn.y + drawn.height;
            const Pixel expected =
                inside ? expectedPixel<Pixel>(frame, width, height, colours, target, x, y)
                       : untouched;
            const Pixel actual =
                pixels[static_cast<std::size_t>((y - held.y) * held.width + (x - held.x))];
            if (actual != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << static_cast<std::uint32_t>(actual) << ", expected "
                              << static_cast<std::uint32_t>(expected);
            }
        }
    }
}

TEST(FrameScaler, DrawsTheNearestPixelsOfTheAreaAndNothingElse) {
    constexpr int width = 640;
    constexpr int height = 480;
    std::vector<std::uint8_t> frame(width * height);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    // Every byte of a colour differs from the others', so that a pixel of
    // one or two bytes shows whether it took the right ones.
    std::array<std::uint32_t, 256> colours{};
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = (i * 0x9E3779B9u) ^ (i << 24) ^ 0x5A00A5u;

    struct Window {
        int width, height;
    };
    // Enlarging by whole and broken factors, the frame's own size, and
    // shrinking (which takes the plain per-pixel path).
    const Window windows[] = {{1024, 768}, {1280, 720},  {1920, 1080}, {1283, 1001},
                              {640, 480},  {3840, 2160}, {600, 400}};
    // The whole frame, the part the saver presents, a thin odd strip, a
    // band of the changed parts at the right edge (its last columns read
    // no index past the row), and one pixel.
    const Area areas[] = {
        {0, 0, width, height}, {2, 2, 636, 476}, {13, 7, 9, 3}, {600, 472, 40, 8}, {5, 5, 1, 1}};
    for (const Window& window : windows) {
        for (const Area& area : areas) {
            for (const int bytes : {1, 2, 4}) {
                for (const bool vectors : {true, false}) {
                    for (const bool packed : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << window.width << "x" << window.height << " area " << area.x
                                     << "," << area.y << " " << area.width << "x" << area.height
                                     << ", " << bytes << "-byte pixels, "
                                     << (vectors ? "vectors" : "portable")
                                     << (packed ? ", packed" : ", in the window"));
                        platform::pixels::withPixelType(bytes, [&](auto pixel) {
                            expectNearestPixels<decltype(pixel)>(frame, width, height, colours,
                                                                 window.width, window.height,
                                                                 area, vectors, packed);
                        });
                    }
                }
            }
        }
    }
}

TEST(FrameScaler, WindowAreasOfNeighbouringFrameAreasMeetWithoutGapOrOverlap) {
    FrameScaler scaler;
    const Area target = fitFrame(640, 480, 1283, 1001);
    scaler.configure(640, 480, target);
    const Area left = scaler.windowAreaOf({0, 0, 317, 480});
    const Area right = scaler.windowAreaOf({317, 0, 323, 480});
    EXPECT_EQ(left.x, target.x);
    EXPECT_EQ(left.x + left.width, right.x);
    EXPECT_EQ(right.x + right.width, target.x + target.width);
    EXPECT_TRUE(scaler.windowAreaOf({640, 0, 10, 480}).empty());  // beyond the frame
}

}  // namespace
