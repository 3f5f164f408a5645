// The Wayland host's damage: only what differs from the frame shown before
// is handed to the compositor, one rectangle per band of rows, and the kept
// frame takes on exactly what the frame's area holds.
#include "platform/wayland/frame_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::wayland::Area;
using platform::wayland::keepChangedBands;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const Area kWhole{0, 0, kWidth, kHeight};

struct Frames {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kWidth * kHeight, 7);
    std::vector<std::uint8_t> kept = frame;
    void set(int x, int y, std::uint8_t value) { frame[y * kWidth + x] = value; }
    std::vector<Area> bands(Area area = kWhole, int bandRows = 16) {
        return keepChangedBands(frame.data(), kept.data(), kWidth, area, bandRows);
    }
};

TEST(WaylandDamage, AFrameLikeTheLastDamagesNothing) {
    Frames frames;
    EXPECT_TRUE(frames.bands().empty());
}

// Pixels at the ends of rows and of eight-byte groups, where the comparison
// changes from whole groups to single bytes.
TEST(WaylandDamage, OneChangedPixelIsOneRectangleOfThatPixel) {
    const int places[][2] = {{0, 0}, {7, 0}, {8, 3}, {9, 15}, {631, 16}, {632, 200}, {639, 479}};
    for (const auto& place : places) {
        SCOPED_TRACE(testing::Message() << place[0] << "," << place[1]);
        Frames frames;
        frames.set(place[0], place[1], 9);
        const std::vector<Area> bands = frames.bands();
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0], (Area{place[0], place[1], 1, 1}));
        EXPECT_EQ(frames.kept, frames.frame);
    }
}

TEST(WaylandDamage, ChangesInOneBandShareARectangleAndOtherBandsGetTheirOwn) {
    Frames frames;
    frames.set(100, 17, 1);  // band 16..31
    frames.set(300, 30, 1);
    frames.set(50, 40, 1);  // band 32..47
    const std::vector<Area> bands = frames.bands();
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], (Area{100, 17, 201, 14}));
    EXPECT_EQ(bands[1], (Area{50, 40, 1, 1}));
    EXPECT_EQ(frames.kept, frames.frame);
}

// The frame's inner rectangle, as the saver writes it: bands still counted
// from the frame's top, and nothing outside the area compared or copied.
TEST(WaylandDamage, OnlyTheAreaIsComparedAndCopied) {
    Frames frames;
    frames.set(1, 1, 1);      // outside
    frames.set(2, 2, 1);      // inside, band 0..15
    frames.set(637, 16, 1);   // inside, band 16..31
    frames.set(638, 477, 1);  // outside
    const std::vector<Area> bands = frames.bands({2, 2, 636, 476});
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], (Area{2, 2, 1, 1}));
    EXPECT_EQ(bands[1], (Area{637, 16, 1, 1}));
    EXPECT_EQ(frames.kept[1 * kWidth + 1], 7);
    EXPECT_EQ(frames.kept[477 * kWidth + 638], 7);
    EXPECT_EQ(frames.kept[2 * kWidth + 2], 1);
    EXPECT_EQ(frames.kept[16 * kWidth + 637], 1);
}

}  // namespace
