// The image's hand-over at start-up: its palette onto every display, its
// pixels into the Texture; a display whose palette fails does not stop the rest.
#include "effect/image_resource.h"
#include "resources/embedded_image.h"
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using saver_test::findCall;
using saver_test::freshDesktop;
using saver_test::runWinMain;

// Converts the embedded image's palette with the program's own convertPalette and compares it byte
// for byte with what the simulated display holds. A display without a palette answers false before
// any bytes are compared.
bool hasFrameWithPalette(int display) {
    Palette expected;
    convertPalette(embeddedImage, expected);
    const sim::DisplayView& view = sim::display(display);
    return view.hasPalette && std::memcmp(view.palette.data(), expected, sizeof expected) == 0;
}

TEST(Image, PaletteOnEveryDisplayAndPixelsInTheTexture) {
    freshDesktop(3);
    bool palettesSeenAtFirstFrame = false;
    // Sampled during frame 1's wait, so a palette set only later in the run would not count.
    sim::everyFrame([&](int frame) {
        if (frame == 1)
            palettesSeenAtFirstFrame =
                hasFrameWithPalette(0) && hasFrameWithPalette(1) && hasFrameWithPalette(2);
    });
    sim::onFrame(1, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_TRUE(palettesSeenAtFirstFrame);
    EXPECT_EQ(std::memcmp(Texture, embeddedImage + imagePixelOffset, textureSize), 0);
    const std::vector<sim::Call> created = saver_test::callsOf({"CreatePalette"});
    ASSERT_EQ(created.size(), 3u);
    for (const sim::Call& call : created)
        EXPECT_EQ(call.flags, DWORD{DDPCAPS_8BIT | DDPCAPS_ALLOW256});

    // Found, loaded and locked once every device is built, before the first frame.
    const int find = findCall("FindResourceA");
    // findCall gives the first match in the log and findLastCall the last, so the search must
    // follow the final surface of all three devices. An absent call yields -1, which fails the
    // comparison that expects it to come later.
    EXPECT_GT(find, saver_test::findLastCall("CreateSurface"));
    EXPECT_LT(find, findCall("LoadResource"));
    EXPECT_LT(findCall("LoadResource"), findCall("LockResource"));
    EXPECT_LT(findCall("LockResource"), findCall("CreatePalette"));
    EXPECT_LT(saver_test::findLastCall("SetPalette"), findCall("WaitForVerticalBlank"));
}

struct PaletteFailure {
    const char* call;
    int device;
};

void PrintTo(const PaletteFailure& c, std::ostream* out) {
    *out << c.call << " on device " << c.device;
}

class PaletteFailureOnOneDevice : public ::testing::TestWithParam<PaletteFailure> {};

// With device 1 failing, displays 0 and 2 must hold the palette and display 1 must not, yet all
// three still present frames and no message box appears.
TEST_P(PaletteFailureOnOneDevice, LeavesTheOthersAndStartUpGoesOn) {
    freshDesktop(3);
    sim::failCall(GetParam().call, GetParam().device, DDERR_GENERIC);
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(sim::verticalBlankCount(), 2);
    for (int display = 0; display < 3; ++display) {
        SCOPED_TRACE("display " + std::to_string(display));
        EXPECT_EQ(hasFrameWithPalette(display), display != GetParam().device);
        EXPECT_GT(sim::display(display).presents, 0);
    }
    EXPECT_TRUE(sim::problems().empty()) << sim::formatCalls();
    EXPECT_TRUE(sim::nothingLeaked());
}

// CreatePalette fails before a palette object exists, SetPalette only afterwards, so the leak
// check covers both states. Device 0 failing shows that later devices are still served.
INSTANTIATE_TEST_SUITE_P(Calls, PaletteFailureOnOneDevice,
                         ::testing::Values(PaletteFailure{"CreatePalette", 0},
                                           PaletteFailure{"CreatePalette", 1},
                                           PaletteFailure{"SetPalette", 1},
                                           PaletteFailure{"SetPalette", 2}));

}  // namespace
