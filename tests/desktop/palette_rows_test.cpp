// Index rows into pixel values: whole rows, and rows where only what changed
// since the last frame is converted again.
#include "platform/sdl/palette_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::sdl::Colours;
using platform::sdl::convertChangedRow;
using platform::sdl::convertRow;

// The factor is odd, so the low 24 bits differ for every index, even for 255, whose product
// 0x010100FD runs over them and gives 0xFF0100FD. The full top byte keeps every colour apart from
// the fillers 0 and 0x12345678.
Colours distinctColours() {
    Colours colours{};
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (i * 0x010203u);
    return colours;
}

TEST(PaletteRows, ConvertsEveryIndexOfTheRangeAndNothingBeyond) {
    const Colours colours = distinctColours();
    std::vector<std::uint8_t> in(40);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 5);
    for (int left : {0, 3}) {
        // The ranges include an empty one (3 to 3), one of exactly eight pixels, and lengths such
        // as 19 and 37 that leave a remainder after groups of eight.
        for (int right : {3, 8, 19, 40}) {
            if (right < left) continue;
            std::vector<std::uint32_t> out(in.size(), 0);
            convertRow(in.data(), left, right, colours, out.data());
            for (int x = 0; x < static_cast<int>(in.size()); ++x)
                EXPECT_EQ(out[x], x >= left && x < right ? colours[in[x]] : 0u)
                    << "x " << x << " range " << left << ".." << right;
        }
    }
}

TEST(PaletteRows, ChangedRowsConvertWhatChangedAndRememberTheWholeRange) {
    const Colours colours = distinctColours();
    constexpr int width = 45;  // five groups of eight and a tail of five
    const int left = 2;
    std::vector<std::uint8_t> kept(width), in(width);
    for (int x = 0; x < width; ++x) kept[x] = static_cast<std::uint8_t>(x * 11);
    in = kept;
    in[left + 8 + 3] ^= 0x40;   // one index in the second group
    in[left + 32] ^= 0x01;      // the first of the last group
    in[width - 1] ^= 0x80;      // in the tail
    // The call overwrites kept with the new indices, so the old ones are copied here; otherwise
    // the check below would find no change.
    const std::vector<std::uint8_t> before = kept;
    constexpr std::uint32_t untouched = 0x12345678;
    std::vector<std::uint32_t> out(width, untouched);
    convertChangedRow(in.data(), kept.data(), left, width, colours, out.data());

    EXPECT_EQ(kept, in);
    for (int x = 0; x < width; ++x) {
        // Groups count from left, not from column 0: they span columns 2 to 41, and the tail is 42
        // to 44. Expected as converted are 10 to 17, 34 to 41, and 44 alone, since the tail is
        // judged index by index.
        const int group = (x - left) / 8;
        const bool inTail = x >= left + 40;
        const int groupStart = left + 8 * group;
        bool groupChanged = false;
        for (int k = 0; k < 8 && groupStart + k < width; ++k)
            groupChanged = groupChanged || before[groupStart + k] != in[groupStart + k];
        const bool converted = x >= left && (inTail ? before[x] != in[x] : groupChanged);
        EXPECT_EQ(out[x], converted ? colours[in[x]] : untouched) << "x " << x;
    }
}

}  // namespace
