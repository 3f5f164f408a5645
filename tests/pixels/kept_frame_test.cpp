// What a host keeps of each frame: stale exactly when a partial drawing
// cannot show the change, and the indices of every changed row.
#include "platform/pixels/kept_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using platform::pixels::Area;
using platform::pixels::KeptFrame;
using platform::pixels::PaletteEntry;

// A frame drawn once whole: what follows decides whether it must be again.
KeptFrame drawnFrame(const PaletteEntry* palette) {
    KeptFrame kept;
    kept.take(8, 4, palette, 0, 0, 8, 4);
    kept.markDrawn();
    return kept;
}

TEST(KeptFrame, OnlyWhatAPartialDrawingCannotShowMakesItStale) {
    std::array<PaletteEntry, 256> palette{};
    std::array<PaletteEntry, 256> other = palette;
    other[7].green = 1;
    struct Case {
        const char* what;
        int width;
        const PaletteEntry* palette;
        bool stale;
    };
    for (const Case& c : {Case{"same size and palette", 8, palette.data(), false},
                          Case{"another palette", 8, other.data(), true},
                          Case{"the palette detached", 8, nullptr, true},
                          Case{"another size", 9, palette.data(), true}}) {
        KeptFrame kept = drawnFrame(palette.data());
        kept.take(c.width, 4, c.palette, 2, 1, 4, 3);
        EXPECT_EQ(kept.stale(), c.stale) << c.what;
    }
}

TEST(KeptFrame, PixelsWrittenForTheFirstTimeMakeItStaleAndGrowWhatIsShown) {
    KeptFrame kept;
    kept.take(8, 4, nullptr, 1, 1, 3, 2);
    kept.markDrawn();
    EXPECT_EQ(kept.take(8, 4, nullptr, 1, 1, 2, 2), (Area{1, 1, 1, 1}));
    EXPECT_FALSE(kept.stale());
    // Beyond the frame is cut off; what is new beyond the shown area is not.
    EXPECT_EQ(kept.take(8, 4, nullptr, 5, 2, 20, 20), (Area{5, 2, 3, 2}));
    EXPECT_TRUE(kept.stale());
    EXPECT_EQ(kept.shown(), (Area{1, 1, 7, 3}));
}

TEST(KeptFrame, CopiesTheChangedRowsAndForgetsThemWithANewSize) {
    std::vector<std::uint8_t> frame(16 * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i);
    KeptFrame kept;
    const Area changed = kept.take(8, 4, nullptr, 2, 1, 5, 3);
    kept.copy(changed, frame.data(), 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(kept.indices()[y * 8 + x], inside ? frame[y * 16 + x] : 0) << x << "," << y;
        }
    kept.take(4, 4, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(kept.shown(), Area{});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kept.indices()[i], 0);
}

// Read back into rows of another pitch from the rectangle's corner; a part
// outside the frame is left alone.
TEST(KeptFrame, ReadsARectangleBackIntoRowsOfAnyPitch) {
    std::vector<std::uint8_t> frame(8 * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i + 1);
    KeptFrame kept;
    kept.copy(kept.take(8, 4, nullptr, 0, 0, 8, 4), frame.data(), 8);
    std::vector<std::uint8_t> out(5 * 3, 0xEE);  // rows 5 apart: columns 6..10, rows 2..4
    kept.read(6, 2, 11, 5, out.data(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = 6 + x < 8 && 2 + y < 4;
            EXPECT_EQ(out[y * 5 + x], inside ? frame[(2 + y) * 8 + 6 + x] : 0xEE) << x << "," << y;
        }
}

}  // namespace
