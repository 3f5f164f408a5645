// What a frame changed: only what differs from the frame shown before is
// handed on (the X server's puts, a compositor's damage), as runs of
// changed columns per band of rows, and the kept frame takes on exactly
// what the frame's area holds.
#include "platform/pixels/changed_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using platform::pixels::Area;
using platform::pixels::boundsOf;
using platform::pixels::keepChangedParts;

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
const Area wholeFrame{0, 0, frameWidth, frameHeight};

struct Frames {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(frameWidth * frameHeight, 7);
    std::vector<std::uint8_t> kept = frame;
    platform::pixels::ChangedColumns columns;
    void set(int x, int y, std::uint8_t value) { frame[y * frameWidth + x] = value; }
    std::vector<Area> parts(Area area = wholeFrame) {
        return keepChangedParts(frame.data(), kept.data(), frameWidth, area, columns);
    }
};

TEST(ChangedParts, AFrameLikeTheLastDamagesNothing) {
    Frames frames;
    EXPECT_TRUE(frames.parts().empty());
}

// A pixel damages its group of eight columns in its band of eight rows.
TEST(ChangedParts, OneChangedPixelDamagesItsGroupInItsBand) {
    const struct {
        int x, y;
        Area damaged;
    } cases[] = {
        {0, 0, {0, 0, 8, 8}},  {7, 7, {0, 0, 8, 8}},         {8, 3, {8, 0, 8, 8}},
        {9, 15, {8, 8, 8, 8}}, {632, 200, {632, 200, 8, 8}}, {639, 479, {632, 472, 8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Frames frames;
        frames.set(c.x, c.y, 9);
        const std::vector<Area> parts = frames.parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0], c.damaged);
        EXPECT_EQ(frames.kept, frames.frame);
    }
}

TEST(ChangedParts, NearChangesInABandJoinAndFarOnesStayApart) {
    Frames frames;
    frames.set(100, 17, 1);  // band 16..23, group 96..103
    frames.set(120, 20, 1);  // group 120..127: less than 32 columns on, joined
    frames.set(300, 22, 1);  // far on: its own
    frames.set(50, 40, 1);   // band 40..47
    const std::vector<Area> parts = frames.parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], (Area{96, 16, 32, 8}));
    EXPECT_EQ(parts[1], (Area{296, 16, 8, 8}));
    EXPECT_EQ(parts[2], (Area{48, 40, 8, 8}));
    EXPECT_EQ(frames.kept, frames.frame);
}

// The frame's inner rectangle, as the saver writes it: bands still counted
// from the frame's top, groups from the area's left, and nothing outside
// the area compared or copied.
TEST(ChangedParts, OnlyTheAreaIsComparedAndCopied) {
    Frames frames;
    frames.set(1, 1, 1);      // outside
    frames.set(2, 2, 1);      // inside, band 0..7
    frames.set(637, 16, 1);   // inside, band 16..23
    frames.set(638, 477, 1);  // outside
    const std::vector<Area> parts = frames.parts({2, 2, 636, 476});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (Area{2, 2, 8, 6}));
    EXPECT_EQ(parts[1], (Area{634, 16, 4, 8}));
    EXPECT_EQ(frames.kept[1 * frameWidth + 1], 7);
    EXPECT_EQ(frames.kept[477 * frameWidth + 638], 7);
    EXPECT_EQ(frames.kept[2 * frameWidth + 2], 1);
    EXPECT_EQ(frames.kept[16 * frameWidth + 637], 1);
}

// The X presenter compares the frame as the saver hands it (its own pitch)
// with the indices it keeps (the frame's width): the parts are those of
// the same frame at one pitch, appended after what the list held.
TEST(ChangedParts, AFrameOfAnotherPitchThanTheKeptOneGivesTheSameParts) {
    Frames frames;
    frames.set(100, 17, 1);
    frames.set(639, 479, 2);
    constexpr long pitch = frameWidth + 24;
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(pitch) * frameHeight, 0xEE);
    for (int y = 0; y < frameHeight; ++y)
        std::copy_n(frames.frame.begin() + y * frameWidth, frameWidth, wide.begin() + y * pitch);
    std::vector<std::uint8_t> kept = frames.kept;
    std::vector<Area> parts{{1, 2, 3, 4}};
    keepChangedParts(wide.data(), pitch, kept.data(), frameWidth, wholeFrame, frames.columns,
                     parts);
    const std::vector<Area> samePitch = frames.parts();
    ASSERT_EQ(parts.size(), samePitch.size() + 1);
    EXPECT_EQ(parts[0], (Area{1, 2, 3, 4}));
    EXPECT_TRUE(std::equal(samePitch.begin(), samePitch.end(), parts.begin() + 1));
    EXPECT_EQ(kept, frames.frame);
}

TEST(ChangedParts, TheBoundsHoldEveryPartAndNoMore) {
    EXPECT_TRUE(boundsOf({}).empty());
    EXPECT_EQ(boundsOf({{96, 16, 32, 8}, {296, 16, 8, 8}, {48, 40, 8, 8}}),
              (Area{48, 16, 256, 32}));
}

}  // namespace
