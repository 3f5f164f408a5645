// Index rows into pixel values: whole rows, and rows where only what changed
// since the last frame is converted again. The vectorised versions (where
// the processor has them) and the portable ones must do the same.
#include "platform/pixels/palette_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace platform::pixels;

Colours distinctColours() {
    Colours colours{};
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (i * 0x010203u);
    return colours;
}

struct Converters {
    std::string name;
    ConvertRow row;
    ConvertChangedRow changedRow;
};

std::vector<Converters> allConverters() {
    std::vector<Converters> all{{"chosen", convertRow, convertChangedRow},
                                {"portable", convertRowPortable, convertChangedRowPortable}};
    if (vectorChangedRowConverter())
        all.push_back({"vector", convertRowPortable, vectorChangedRowConverter()});
    return all;
}

TEST(PaletteRows, ConvertsEveryIndexOfTheRangeAndNothingBeyond) {
    const Colours colours = distinctColours();
    std::vector<std::uint8_t> in(80);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 5);
    for (const Converters& converters : allConverters()) {
        for (int left : {0, 3}) {
            for (int right : {3, 8, 19, 40, 80}) {
                std::vector<std::uint32_t> out(in.size(), 0);
                converters.row(in.data(), left, right, colours, out.data());
                for (int x = 0; x < static_cast<int>(in.size()); ++x)
                    ASSERT_EQ(out[x], x >= left && x < right ? colours[in[x]] : 0u)
                        << converters.name << " x " << x << " range " << left << ".." << right;
            }
        }
    }
}

TEST(PaletteRows, ChangedRowsConvertWhatChangedAndRememberTheWholeRange) {
    const Colours colours = distinctColours();
    for (const Converters& converters : allConverters()) {
        // Five groups of eight and a tail of three; then a frame row with
        // whole unchanged stretches, lone changes and a changed run.
        for (int width : {45, 643}) {
            const int left = 2;
            std::vector<std::uint8_t> kept(width), in(width);
            for (int x = 0; x < width; ++x) kept[x] = static_cast<std::uint8_t>(x * 11);
            in = kept;
            in[left + 8 + 3] ^= 0x40;  // one index in the second group
            in[left + 32] ^= 0x01;     // the first of a later group
            in[width - 1] ^= 0x80;     // in the tail
            for (int x = 300; x < width && x < 371; ++x) in[x] ^= 0x11;
            const std::vector<std::uint8_t> before = kept;
            constexpr std::uint32_t untouched = 0x12345678;
            std::vector<std::uint32_t> out(width, untouched);
            const Span span =
                converters.changedRow(in.data(), kept.data(), left, width, colours, out.data());

            EXPECT_EQ(kept, in) << converters.name;
            int first = width;
            int last = -1;
            const int tailStart = left + (width - left) / 8 * 8;
            for (int x = 0; x < width; ++x) {
                const int groupStart = left + (x - left) / 8 * 8;
                bool groupChanged = false;
                for (int k = 0; k < 8 && groupStart + k < width; ++k)
                    groupChanged = groupChanged || before[groupStart + k] != in[groupStart + k];
                const bool converted =
                    x >= left && (x >= tailStart ? before[x] != in[x] : groupChanged);
                ASSERT_EQ(out[x], converted ? colours[in[x]] : untouched)
                    << converters.name << " width " << width << " x " << x;
                if (converted) {
                    first = std::min(first, x);
                    last = x;
                }
            }
            // The span runs from the first converted column to the last.
            EXPECT_EQ(span.left, first) << converters.name << " width " << width;
            EXPECT_EQ(span.right, last + 1) << converters.name << " width " << width;
            std::vector<std::uint8_t> same = in;
            EXPECT_TRUE(
                converters.changedRow(in.data(), same.data(), left, width, colours, out.data())
                    .empty())
                << "nothing changed: " << converters.name;
        }
    }
}

}  // namespace
