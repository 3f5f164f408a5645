/*
 * Checks how the image resource becomes a palette and a texture. Palette bytes are widened from
 * six bits to eight and grouped in threes, while pixels are copied unchanged. Both readers work
 * from fixed offsets, so what the header says has no influence.
 */
#include "effect/image_resource.h"

#include "resources/embedded_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The table fits c * 4 + c / 16 for the low six bits c, which stretches 0 to 63 over 0 to 255: 48
// gives 192 + 3 = 195, and 127 counts as 63 and gives 255.
TEST(PaletteConversion, WidensSixBitComponents) {
    const std::pair<int, int> cases[] = {
        {0, 0},    {1, 4},    {16, 65}, {32, 130},  {48, 195},
        {62, 251}, {63, 255}, {64, 0},  {127, 255}, {255, 255},  // only the low six bits count
    };
    for (const auto& [stored, widened] : cases) {
        EXPECT_EQ(widenComponent(static_cast<std::uint8_t>(stored)), widened)
            << "stored " << stored;
    }
}

// Entry i takes bytes 3i to 3i + 2 as red, green and blue. Entry 21 reads 63, 0 and 1, so a
// swapped component or a shifted entry shows.
TEST(PaletteConversion, ConvertsEveryEntryInIndexOrderWithZeroFlags) {
    std::vector<std::uint8_t> resource(imageResourceSize, 0);
    for (int i = 0; i < 768; ++i)
        resource[imagePaletteOffset + i] = static_cast<std::uint8_t>(i % 64);
    Palette palette;
    // Filled with 0xEE so that zero flags prove the conversion wrote them.
    std::memset(palette, 0xEE, sizeof palette);
    convertPalette(resource.data(), palette);
    for (int i = 0; i < paletteSize; ++i) {
        EXPECT_EQ(palette[i].red, widenComponent(static_cast<std::uint8_t>((3 * i) % 64)));
        EXPECT_EQ(palette[i].green, widenComponent(static_cast<std::uint8_t>((3 * i + 1) % 64)));
        EXPECT_EQ(palette[i].blue, widenComponent(static_cast<std::uint8_t>((3 * i + 2) % 64)));
        EXPECT_EQ(palette[i].flags, 0);
    }
}

TEST(PaletteConversion, TheImagesRampRunsFromBlackThroughBlueToWhite) {
    Palette palette;
    convertPalette(embeddedImage, palette);
    const auto rgb = [&](int i) {
        return std::vector<int>{palette[i].red, palette[i].green, palette[i].blue};
    };
    EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(95), (std::vector<int>{93, 93, 255}));
    EXPECT_EQ(rgb(255), (std::vector<int>{255, 255, 255}));
}

TEST(TextureFill, CopiesThePixelsAndIgnoresTheHeader) {
    std::vector<std::uint8_t> resource(embeddedImage, embeddedImage + embeddedImageSize);
    // A header that disagrees with the layout changes nothing.
    const std::uint8_t oddHeader[10] = {'X', 'X', 'X', 'X', 1, 0, 2, 0, 0x00, 0x07};
    std::memcpy(resource.data(), oddHeader, sizeof oddHeader);
    std::vector<std::uint8_t> texture(textureSize);
    fillTexture(resource.data(), texture.data());
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            // Rows stay in stored order with no padding: texel (r, c) is pixel byte r * 256 + c.
            ASSERT_EQ(texture[r * 256 + c], resource[imagePixelOffset + r * 256 + c]);
        }
    }
    Palette fromOdd, fromOriginal;
    convertPalette(resource.data(), fromOdd);
    convertPalette(embeddedImage, fromOriginal);
    EXPECT_EQ(std::memcmp(fromOdd, fromOriginal, sizeof fromOdd), 0);
}

}  // namespace
