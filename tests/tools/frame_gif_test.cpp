// marevo-frame's animated GIFs, decoded with giflib.
#include "tests/tools/frame_tool_fixture.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using FrameGif = FrameTool;

// Lets unique_ptr close the file on every way out of a test. Closing also frees the decoded images
// and colour maps, so pointers taken from the GifFileType must not outlive it.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using DecodedGif = std::unique_ptr<GifFileType, GifCloser>;

// Null means that the file could not be opened or not be decoded to its end; callers assert the
// result before using it.
DecodedGif decodeGif(const std::filesystem::path& path) {
    int error = 0;
    DecodedGif gif(DGifOpenFileName(path.c_str(), &error));
    if (gif && DGifSlurp(gif.get()) != GIF_OK) gif.reset();
    return gif;
}

// A missing map gives an empty list, so a GIF without a global palette fails the comparison
// instead of crashing the test.
std::vector<Rgb> colours(const ColorMapObject* map) {
    std::vector<Rgb> result;
    for (int i = 0; map != nullptr && i < map->ColorCount; ++i) {
        result.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    return result;
}

std::vector<std::uint8_t> pixels(const SavedImage& image) {
    const std::size_t size =
        static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
    return std::vector<std::uint8_t>(image.RasterBits, image.RasterBits + size);
}

// The NETSCAPE2.0 application block with loop count 0, before frame 0.
bool loopsForever(const GifFileType* gif) {
    // Needs at least one decoded image; the caller asserts the image count beforehand.
    const SavedImage& first = gif->SavedImages[0];
    // giflib keeps the application name and its data as neighbouring blocks, so they are examined
    // in pairs. With fewer than two blocks the loop does not run.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& application = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (application.Function == APPLICATION_EXT_FUNC_CODE && application.ByteCount == 11 &&
            std::memcmp(application.Bytes, "NETSCAPE2.0", 11) == 0) {
            // The data is a 1 followed by the loop count in two bytes, low byte first; a count of
            // 0 means endless repetition.
            return data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 &&
                   data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
    }
    return false;
}

// Every frame is renderFrameAt at its own clock, byte for byte, in the
// image's palette; the light's clock wraps at 2^32 as the platform's does.
TEST_F(FrameGif, HoldsTheExactFramesInTheImagesPalette) {
    const ToolResult result =
        run("--gif a.gif --seconds 2 --fps 10 --clock 4294966000 --scroll-clock 777");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(files(), std::vector<std::string>{"a.gif"});
    const DecodedGif gif = decodeGif(directory / "a.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    EXPECT_EQ(colours(gif->SColorMap), imagePalette());
    ASSERT_EQ(gif->ImageCount, 20);
    EXPECT_TRUE(loopsForever(gif.get()));
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        EXPECT_EQ(image.ImageDesc.Left, 0);
        EXPECT_EQ(image.ImageDesc.Top, 0);
        EXPECT_EQ(image.ImageDesc.Width, 640);
        EXPECT_EQ(image.ImageDesc.Height, 480);
        // Without a local table the pixel indices refer to the global palette checked above, so
        // comparing indices also settles the colours.
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr)
            << "frame " << k << " has a colour table of its own";
        // Ten frames a second puts them 100 ms apart. The light clock starts 1296 below 2^32:
        // frame 12 is at 4294967200, and frame 13, at offset 1300, wraps to 4. The unsigned sum
        // wraps in the same way.
        const std::uint32_t offset = 100 * k;
        EXPECT_TRUE(pixels(image) == expectedFrame(4294966000u + offset, 777 + offset))
            << "frame " << k;
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), k, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 10) << "frame " << k;
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    }
}

// Frame k is the moment k / fps seconds in, to the millisecond; delays are
// hundredths that add up to the length, whether or not the rate divides 100.
TEST_F(FrameGif, FramesAndDelaysFollowTheRate) {
    struct Case {
        const char* arguments;
        int frames;
        int hundredths;
        // Milliseconds, with the fraction dropped: 7 / 30 s is 233.3 and gives 233. Each case has
        // at least 8 frames, so that index 7 exists.
        int clockOfFrame7;
    };
    const Case cases[] = {
        {"--seconds 1 --fps 30", 30, 100, 233},
        {"--seconds 2.5 --fps 7", 18, 257, 1000},  // 17.5 frames round to 18, which take 18/7 s
        {"--seconds 0.3", 8, 32, 280},             // 25 a second when not given
        {"--seconds 0.4 --fps 50", 20, 40, 140},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("--gif a.gif ") + c.arguments).exitCode, 0) << c.arguments;
        const DecodedGif gif = decodeGif(directory / "a.gif");
        ASSERT_TRUE(gif) << c.arguments;
        ASSERT_EQ(gif->ImageCount, c.frames) << c.arguments;
        int total = 0;
        for (int k = 0; k < gif->ImageCount; ++k) {
            GraphicsControlBlock control;
            ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), k, &control), GIF_OK);
            // The shortest delay expected is that of 50 frames a second, exactly 2 hundredths.
            EXPECT_GE(control.DelayTime, 2) << c.arguments;
            total += control.DelayTime;
        }
        // The sum shows rounding that drifts: at 30 frames a second a delay is 3.33 hundredths,
        // and thirty delays of 3 would add up to 90 instead of 100.
        EXPECT_EQ(total, c.hundredths) << c.arguments;
        EXPECT_TRUE(pixels(gif->SavedImages[7]) == expectedFrame(c.clockOfFrame7, c.clockOfFrame7))
            << c.arguments;
    }
}

// --shrink makes each block of light levels its rounded mean: a level of
// the same palette, nothing dithered.
TEST_F(FrameGif, ShrinkingTakesTheMeanLightOfEachBlock) {
    for (const int factor : {2, 4}) {
        // At the default 25 frames a second, 0.04 s is exactly one frame.
        ASSERT_EQ(run("--gif a.gif --seconds 0.04 --clock 1234 --shrink " + std::to_string(factor))
                      .exitCode,
                  0);
        const DecodedGif gif = decodeGif(directory / "a.gif");
        ASSERT_TRUE(gif);
        const int width = 640 / factor, height = 480 / factor;
        EXPECT_EQ(gif->SWidth, width);
        EXPECT_EQ(gif->SHeight, height);
        EXPECT_EQ(colours(gif->SColorMap), imagePalette());
        ASSERT_EQ(gif->ImageCount, 1);
        // No scroll clock is passed to the tool, and the scroll is expected to follow --clock.
        const std::vector<std::uint8_t> full = expectedFrame(1234, 1234);
        std::vector<std::uint8_t> small;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx)
                        sum += full[(y * factor + dy) * 640 + x * factor + dx];
                }
                // Adding half the divisor rounds to the nearest level, halves upwards: for factor
                // 2 a sum of 42 is a mean of 10.5, and (42 + 2) / 4 gives 11. A mean cannot exceed
                // the block's highest level, so it fits in a byte.
                small.push_back(
                    static_cast<std::uint8_t>((sum + factor * factor / 2) / (factor * factor)));
            }
        }
        EXPECT_TRUE(pixels(gif->SavedImages[0]) == small) << "factor " << factor;
    }
}

// The README's animation is what the command beside it makes today.
TEST_F(FrameGif, TheReadmeAnimationIsWhatItsCommandMakes) {
    const std::filesystem::path committed =
        std::filesystem::path(MAREVO_SOURCE_DIR) / "docs/marevo.gif";
    // These arguments, the README's command and the committed file have to change together. They
    // ask for 72 frames (3.6 s at 20 a second) of 320 x 240.
    ASSERT_EQ(run("--gif docs.gif --clock 12700 --seconds 3.6 --fps 20 --shrink 2").exitCode, 0);
    EXPECT_LT(std::filesystem::file_size(committed), 3000000u);
    // The files are compared as whole byte strings, so a change in encoding alone fails too.
    // EXPECT_TRUE keeps a mismatch from printing both binaries.
    EXPECT_TRUE(read("docs.gif") == [&] {
        std::ifstream in(committed, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }()) << "remake docs/marevo.gif with the command in the README";
}

}  // namespace
