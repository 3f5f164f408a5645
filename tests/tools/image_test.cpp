/*
 * Checks the generated image against the committed file and the embedded array, then checks its
 * header, palette and pixels. The fixture generates the bytes anew for each test, and pixel()
 * turns a row and column into an offset in them. The size is asserted in the first test alone; the
 * others index on the strength of it.
 */
#include "resources/embedded_image.h"
#include "tools/image/image_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

// 10 header bytes and 256 palette entries of 3 bytes: 10 + 768 = 778. With 256 x 256 pixels that
// makes 66314.
constexpr int pixelOffset = 778;

std::vector<std::uint8_t> committedImage() {
    // A file that cannot be opened gives an empty vector, so the comparison fails.
    std::ifstream in(MAREVO_IMAGE_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Image : public testing::Test {
protected:
    const std::vector<std::uint8_t> file = generateImage();
    int pixel(int row, int column) const { return file[pixelOffset + row * 256 + column]; }
};

TEST_F(Image, GeneratorStillMakesTheCommittedAndEmbeddedBytes) {
    ASSERT_EQ(file.size(), 66314u);
    EXPECT_EQ(file, committedImage()) << "regenerate resources/marevo.rix with marevo-image";
    EXPECT_TRUE(
        std::equal(file.begin(), file.end(), embeddedImage, embeddedImage + embeddedImageSize));
}

TEST_F(Image, HeaderAndPaletteFollowTheLayout) {
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 10);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{'R', 'I', 'X', '3', 0, 1, 0, 1, 0xAF, 0}));
    for (int i = 0; i < 256; ++i) {
        // Integer division sets the steps: entry 50 gives 100 / 3 = 33, entry 51 gives 101 / 3 =
        // 33, and from entry 95, 189 / 3 = 63, the cap holds.
        const int blue = i <= 50 ? 2 * i / 3 : std::min(63, (2 * i - 1) / 3);
        EXPECT_EQ(file[10 + 3 * i], i / 4) << "entry " << i;
        EXPECT_EQ(file[11 + 3 * i], i / 4) << "entry " << i;
        EXPECT_EQ(file[12 + 3 * i], blue) << "entry " << i;
    }
}

TEST_F(Image, PixelsHaveTheSpheresStatedProperties) {
    std::set<int> values;
    // The bounds start outside the image on the wrong side, so the first lit pixel sets all four.
    int top = 256, bottom = -1, left = 256, right = -1;
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const int v = pixel(r, c);
            values.insert(v);
            ASSERT_LE(v, 239);
            if (v == 239) {
                EXPECT_TRUE(r >= 66 && r <= 113 && c >= 70 && c <= 120)
                    << "239 at " << r << "," << c;
            }
            if (v != 0) {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                left = std::min(left, c);
                right = std::max(right, c);
            }
        }
    }
    EXPECT_EQ(values.size(), 234u);
    EXPECT_TRUE(values.count(239));
    EXPECT_EQ(std::vector<int>({top, bottom, left, right}), std::vector<int>({8, 249, 9, 245}));
    for (int i = 0; i < 256; ++i) {
        // The OR is 0 only if all four border pixels are 0.
        EXPECT_EQ(pixel(0, i) | pixel(255, i) | pixel(i, 0) | pixel(i, 255), 0) << "border " << i;
    }
}

TEST_F(Image, IsLitFromTheUpperLeft) {
    long upperLeft = 0, lowerRight = 0;
    for (int r = 0; r < 128; ++r) {
        for (int c = 0; c < 128; ++c) {
            upperLeft += pixel(r, c);
            // Each pixel is paired with its mirror through the centre: (0, 0) with (255, 255).
            lowerRight += pixel(255 - r, 255 - c);
        }
    }
    EXPECT_GT(upperLeft, 2 * lowerRight);
}

}  // namespace
