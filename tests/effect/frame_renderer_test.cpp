/*
 * Checks how a frame follows from two clock readings. The scroll clock picks the row plane's
 * starting row, the planes sample the texture into the global WarpedImage, and the slopes between
 * its pixels shift each pixel's lookup in the light map, whose window the light clock places. The
 * tests work out the expected bytes from the same tables, so the tables must be built and the
 * texture bound and filled before a render. WarpedImage holds the latest render only.
 */
#include "effect/frame_renderer.h"

#include "effect/effect_tables.h"
#include "effect/image_resource.h"
#include "resources/embedded_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The right and bottom bounds are exclusive. Slopes reach two pixels each way, so inside this
// rectangle all four neighbours belong to the image.
constexpr int presentedLeft = 2, presentedTop = 2, presentedRight = 638, presentedBottom = 478;

class FrameRenderer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        buildLightMap();
        buildWarpPlanes();
        bindTexture(Texture);
    }
    // Refilled before each test because some tests write their own heights into the shared
    // Texture.
    void SetUp() override { fillTexture(embeddedImage, Texture); }

    std::vector<std::uint8_t> render(std::uint32_t lightClock, std::uint32_t scrollClock) {
        std::vector<std::uint8_t> frame(frameSize, 0xCD);
        renderFrameAt(frame.data(), lightClock, scrollClock);
        return frame;
    }
};

// The offsets follow (400 + lightY) * 1280 + 320 + lightX, which centres the 640 by 480 window on
// the map when both are 0. At clock 25000 that is 247 * 1280 + 576 = 316736.
TEST(LightWindow, PositionsAcrossThePeriod) {
    struct Case {
        std::uint32_t clock;
        int lightX, lightY, lightOffset;
    };
    const Case cases[] = {
        {0, 256, 0, 512576},           {25000, 256, -153, 316736},
        {75000, 256, 153, 708416},     {100000, 256, 0, 512576},  // the period repeats
        {4294967295u, 256, 0, 512576},                            // t = 67295 after the wrap
    };
    for (const Case& c : cases) {
        const LightWindow w = lightWindowAt(c.clock);
        // 4294967295 leaves 67295 when divided by the 100000 period, so this clock is compared
        // with that one instead of with fixed positions.
        if (c.clock == 4294967295u) {
            EXPECT_EQ(w.lightOffset, lightWindowAt(67295).lightOffset);
            continue;
        }
        EXPECT_EQ(w.lightX, c.lightX) << "clock " << c.clock;
        EXPECT_EQ(w.lightY, c.lightY) << "clock " << c.clock;
        EXPECT_EQ(w.lightOffset, c.lightOffset) << "clock " << c.clock;
    }
}

TEST(LightWindow, StaysInsideTheMapOverTheWholePeriod) {
    int lowest = lightMapSize, highest = 0;
    for (std::uint32_t t = 0; t < 100000; ++t) {
        const LightWindow w = lightWindowAt(t);
        ASSERT_GE(w.lightX, -256);
        ASSERT_LE(w.lightX, 256);
        ASSERT_GE(w.lightY, -153);
        ASSERT_LE(w.lightY, 153);
        lowest = std::min(lowest, w.lightOffset);
        highest = std::max(highest, w.lightOffset);
    }
    // These are map rows 247 and 553 at column 576. From the higher one, the window's last pixel
    // is row 1032, column 1215, index 1322175 of 1638400.
    EXPECT_EQ(lowest, 316736);
    EXPECT_EQ(highest, 708416);
    // The last pixel of the window, before any shift, is still on the map.
    EXPECT_LT(highest + 479 * lightMapSide + 639, lightMapSize);
}

// The row is clock / 10 modulo 480, taken before any reduction to the light's period: 100000 gives
// 10000 modulo 480 = 400, where a reduced clock would give 0.
TEST(ScrollRow, FollowsTheFullClockTenMillisecondsARow) {
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0}, {9, 0}, {10, 1}, {4799, 479}, {4800, 0}, {100000, 400}, {4294967295u, 409},
    };
    for (const auto& [clock, row] : cases) EXPECT_EQ(scrollRowAt(clock), row) << "clock " << clock;
}

TEST_F(FrameRenderer, ClockZeroSamplesTheTextureThroughBothPlanes) {
    render(0, 0);
    for (int p = 0; p < frameSize; ++p) {
        ASSERT_EQ(WarpedImage[p], Texture[rowPlane[p] * 256 + columnPlane[p]]) << "pixel " << p;
    }
}

TEST_F(FrameRenderer, ScrollOneUsesThePreviousPlaneRow) {
    render(0, 10);
    for (int y = 0; y < frameHeight; ++y) {
        // Adding frameHeight keeps the operand from going negative: frame row 0 reads plane row
        // 479.
        const int planeRow = (y + frameHeight - 1) % frameHeight;
        for (int x = 0; x < frameWidth; x += 7) {
            const int row = rowPlane[planeRow * frameWidth + x];
            const int column = columnPlane[y * frameWidth + x];  // the column plane never scrolls
            ASSERT_EQ(WarpedImage[y * frameWidth + x], Texture[row * 256 + column])
                << "row " << y << ", column " << x;
        }
    }
}

TEST_F(FrameRenderer, FlatHeightsShowTheBareLightWindow) {
    std::memset(Texture, 77, textureSize);
    for (const std::uint32_t clock : {0u, 25000u, 75000u, 31337u}) {
        const auto frame = render(clock, clock);
        const int offset = lightWindowAt(clock).lightOffset;
        // Equal heights give no slope only away from the top and bottom edges. A pixel in row 0
        // takes its upper neighbour from the zero guard and would see a slope of 77.
        for (int y = presentedTop; y < presentedBottom; ++y) {
            for (int x = presentedLeft; x < presentedRight; ++x) {
                ASSERT_EQ(frame[y * frameWidth + x], LightMap[offset + y * lightMapSide + x])
                    << "clock " << clock << ", pixel " << x << "," << y;
            }
        }
    }
    // The spot's centre sits under (320 - lightX, 240 - lightY): (64, 240) at clock 0.
    EXPECT_EQ(render(0, 0)[240 * frameWidth + 64], 255);
}

TEST_F(FrameRenderer, HorizontalSlopeMovesMapRowsAndVerticalSlopeMovesMapColumns) {
    // Heights equal to the texture column: WarpedImage becomes the column plane.
    for (int i = 0; i < textureSize; ++i) Texture[i] = static_cast<std::uint8_t>(i % 256);
    const auto frame = render(0, 0);
    const int offset = lightWindowAt(0).lightOffset;
    // The corners (2, 2) and (637, 477) are the outermost pixels whose neighbours stay inside
    // columnPlane, which is read here directly: 637 + 2 is column 639, 477 + 2 is row 479.
    const std::pair<int, int> pixels[] = {{2, 2}, {100, 50}, {320, 240}, {637, 477}, {411, 333}};
    for (const auto& [x, y] : pixels) {
        const int p = y * frameWidth + x;
        // One unit of h moves the lookup 2560 cells, two map rows of 1280; one unit of v moves it
        // two columns.
        const int h = columnPlane[p + 2] - columnPlane[p - 2];
        const int v = columnPlane[p + 2 * frameWidth] - columnPlane[p - 2 * frameWidth];
        EXPECT_EQ(frame[p], LightMap[offset + y * lightMapSide + x + 2560 * h + 2 * v])
            << "pixel " << x << "," << y;
    }
}

TEST_F(FrameRenderer, IsAPureFunctionOfTheTwoReadings) {
    const auto first = render(12345, 678);
    std::memset(WarpedImage, 0xAA, frameSize);
    EXPECT_EQ(render(12345, 678), first);
    // Ten milliseconds move the scroll from row 67 to row 68, enough to change the frame.
    EXPECT_NE(render(12345, 688), first);
    EXPECT_NE(render(13345, 678), first);
}

// Images with hard edges push lookups off the map, and the border pixels
// read beyond the image; every read must stay inside the storage (the
// sanitizer build checks them) and a lookup off the map shows as dark.
TEST_F(FrameRenderer, ExtremeImagesStayInBoundsAndGoDarkOffTheMap) {
    // Makes a checkerboard of 2 by 2 blocks. A slope of -255 moves a lookup back by 652800 cells,
    // more than the 316736 that the window starts at for clock 25000.
    for (int i = 0; i < textureSize; ++i) Texture[i] = (i / 2 + i / 512) % 2 ? 255 : 0;
    int offMap = 0;
    for (const std::uint32_t clock : {0u, 25000u, 75000u, 4294967295u}) {
        const auto frame = render(clock, clock);
        const int offset = lightWindowAt(clock).lightOffset;
        for (int p = 0; p < frameSize; ++p) {
            const int h = WarpedImage[p + 2] - WarpedImage[p - 2];
            const int v = WarpedImage[p + 2 * frameWidth] - WarpedImage[p - 2 * frameWidth];
            const long index =
                offset + (p / frameWidth) * lightMapSide + p % frameWidth + 2560L * h + 2L * v;
            // Only the ends of the whole array count as off the map; a column past 1279 runs on
            // into the next map row.
            const bool inside = index >= 0 && index < lightMapSize;
            offMap += !inside;
            ASSERT_EQ(frame[p], inside ? LightMap[index] : 0)
                << "clock " << clock << ", pixel " << p;
        }
    }
    EXPECT_GT(offMap, 0) << "the image should push some lookups off the map";
    // Border slopes read these guards as zero heights, so rendering must leave them unwritten.
    const std::uint8_t* guardAbove = WarpedImageStorage;
    const std::uint8_t* guardBelow = WarpedImage + frameSize;
    EXPECT_TRUE(
        std::all_of(guardAbove, guardAbove + warpedGuard, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(
        std::all_of(guardBelow, guardBelow + warpedGuard, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
