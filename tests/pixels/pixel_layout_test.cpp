// Colours packed at a visual's masks: narrower fields keep the top bits,
// wider ones repeat the component so that full stays full.
#include "platform/pixels/pixel_layout.h"

#include <gtest/gtest.h>

namespace platform::pixels {
namespace {

TEST(PixelLayout, ComponentsBecomeFieldsOfTheMasksWidth) {
    struct Case {
        std::uint8_t component;
        std::uint32_t mask;
        std::uint32_t field;
    };
    const Case cases[] = {
        {0xFF, 0x7C00, 0x7C00},
        {0x80, 0x7C00, 0x10 << 10},
        {0x07, 0x7C00, 0},
        {0xFF, 0x07E0, 0x07E0},
        {0x84, 0x07E0, 0x21 << 5},
        {0xC3, 0x00FF, 0xC3},
        {0xFF, 0x3FF00000, 0x3FF00000},
        {0x80, 0x000FFC00, 0x202 << 10},
        {0x01, 0x000003FF, 0x004},
        {0xFF, 0xC0, 0xC0},
        {0xAB, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldOf(c.component, c.mask), c.field)
            << std::hex << int{c.component} << " at " << c.mask;
}

TEST(PixelLayout, PacksTheThreeFields) {
    const PixelLayout rgb565{PixelLayout::Kind::packed, 2, 0xF800, 0x07E0, 0x001F};
    EXPECT_EQ(packColour(rgb565, 0xFF, 0xFF, 0xFF), 0xFFFFu);
    EXPECT_EQ(packColour(rgb565, 0x08, 0x04, 0x08), 0x0821u);
    const PixelLayout bgr{PixelLayout::Kind::packed, 4, 0xFF, 0xFF00, 0xFF0000};
    EXPECT_EQ(packColour(bgr, 0x12, 0x34, 0x56), 0x563412u);
}

}  // namespace
}  // namespace platform::pixels
