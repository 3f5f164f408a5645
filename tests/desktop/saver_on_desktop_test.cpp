// The Linux saver end to end on a private Xvfb screen: run modes, what the
// screen shows, and the input that does and does not end it.
#include "tests/desktop/desktop_session.h"

#include <gtest/gtest.h>

#include <set>

namespace desktop_test {
namespace {

const std::string saver = MAREVO_PROGRAM;

// What every saver run gets: under the sanitizers, leak reports only for
// our own code.
std::vector<std::string> saverEnvironment(std::vector<std::string> more = {}) {
    more.push_back("LSAN_OPTIONS=suppressions=" MAREVO_LEAK_SUPPRESSIONS);
    return more;
}

class SaverOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (findTool("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(findTool("xdotool").empty()) << "xdotool is needed";
    }

    // Starts Xvfb, puts the pointer at (200, 200) and starts the saver with
    // the arguments; true once the saver's window is on the screen.
    bool startSaver(const std::vector<std::string>& arguments = {}, int width = 1024,
                    int height = 768, const std::vector<std::string>& environment = {}) {
        program.reset();  // whatever ran on the previous screen goes first
        watch.reset();
        screen = std::make_unique<XvfbScreen>(width, height);
        if (!screen->running()) return false;
        xdotool({"mousemove", "200", "200"});
        watch = std::make_unique<WindowWatch>(*screen);
        std::vector<std::string> command{saver};
        command.insert(command.end(), arguments.begin(), arguments.end());
        program = std::make_unique<Child>(command, screen->display(), saverEnvironment(environment));
        return watch->waitForMappedWindow(milliseconds(10000));
    }

    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{findTool("xdotool")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(runTool(command, screen->display()), 0);
    }

    // The saver still runs after a while (the start-up is over, frames go on).
    bool stillRunningAfter(milliseconds pause) {
        return !program->waitForExit(pause).has_value();
    }

    std::unique_ptr<XvfbScreen> screen;
    std::unique_ptr<WindowWatch> watch;
    std::unique_ptr<Child> program;
};

TEST_F(SaverOnDesktop, ConfigurationAndPreviewRequestsEndWithOneAndNoWindow) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/c"}, std::vector<std::string>{"/p", "1"}}) {
        SCOPED_TRACE(arguments[0]);
        screen = std::make_unique<XvfbScreen>(640, 480);
        ASSERT_TRUE(screen->running());
        WindowWatch windows(*screen);
        std::vector<std::string> command{saver};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Child request(command, screen->display(), saverEnvironment());
        EXPECT_EQ(request.waitForExit(milliseconds(2000)), 1);
        EXPECT_EQ(windows.windowsCreated(), 0);
    }
}

TEST_F(SaverOnDesktop, WithoutAnyDisplayEndsAtOnceWithZero) {
    Child noDisplay({saver}, "", saverEnvironment());
    EXPECT_EQ(noDisplay.waitForExit(milliseconds(3000)), 0);
    // A display that no server serves (Xvfb picks the lowest free numbers,
    // so no parallel test takes this one).
    Child unreachable({saver}, ":65500", saverEnvironment());
    EXPECT_EQ(unreachable.waitForExit(milliseconds(3000)), 0);
    // Nothing of the saver's own: no failure report, no host complaint
    // (the system's libraries may still say what they missed).
    for (const Child* run : {&noDisplay, &unreachable}) {
        EXPECT_EQ(run->errorOutput().find("FAILED"), std::string::npos) << run->errorOutput();
        EXPECT_EQ(run->errorOutput().find("marevo"), std::string::npos) << run->errorOutput();
    }
}

struct ScreenCase {
    // How the frame reaches the window: scaled by the X server (the host's
    // choice where it can), or by the saver itself into the window surface.
    const char* present;
    int width;
    int height;
    // Where the 640 x 480 frame lands: scale 1.5 both ways here, so the two
    // never-blitted frame pixels along each edge are three screen pixels.
    int frameX, frameY, frameWidth, frameHeight;
};

std::string nameOf(const ScreenCase& c) {
    return std::string(c.present) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height);
}
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << nameOf(c); }

class SaverFrame : public SaverOnDesktop, public testing::WithParamInterface<ScreenCase> {};

TEST_P(SaverFrame, ShowsTheEffectInThePaletteScaledWithItsAspectKept) {
    const ScreenCase c = GetParam();
    ASSERT_TRUE(startSaver({}, c.width, c.height, {std::string("MAREVO_PRESENT=") + c.present}));
    ASSERT_TRUE(stillRunningAfter(milliseconds(1500)));
    const std::string file = testing::TempDir() + "marevo-desktop-" + nameOf(c) + ".png";
    const std::optional<RgbImage> shot = takeScreenshot(*screen, file);
    ASSERT_TRUE(shot.has_value()) << "the screen could not be read";
    ASSERT_EQ(shot->width, c.width);
    ASSERT_EQ(shot->height, c.height);

    const std::set<std::uint32_t> palette = convertedPaletteColours(MAREVO_IMAGE_FILE);
    ASSERT_FALSE(palette.empty()) << "resources/marevo.rix unreadable";
    const int band = 3;  // two frame pixels at scale 1.5
    std::set<std::uint32_t> seen;
    int outsidePalette = 0;
    int litBar = 0;
    int litBand = 0;
    int litFrame = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t colour = shot->at(x, y);
            const int px = x - c.frameX;
            const int py = y - c.frameY;
            const bool inFrame = px >= 0 && py >= 0 && px < c.frameWidth && py < c.frameHeight;
            const bool inBand = inFrame && (px < band || py < band || px >= c.frameWidth - band ||
                                              py >= c.frameHeight - band);
            if (!inFrame) {
                litBar += colour != 0;
            } else if (inBand) {
                litBand += colour != 0;
            } else {
                seen.insert(colour);
                outsidePalette += palette.count(colour) == 0;
                litFrame += colour != 0;
            }
        }
    }
    EXPECT_EQ(litBar, 0) << "the bars are black";
    EXPECT_EQ(litBand, 0) << "the never-blitted band is black";
    EXPECT_EQ(outsidePalette, 0) << "every colour is one of the palette's";
    EXPECT_GT(seen.size(), 60u) << "a lit relief, not a flat frame";
    EXPECT_GT(litFrame, c.frameWidth * c.frameHeight / 10) << "the light spot shows";
    // Lit pixels reach near every edge of the frame area: it fills it.
    auto litNear = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (shot->at(x, y) != 0) return true;
        return false;
    };
    const int l = c.frameX, t = c.frameY, r = c.frameX + c.frameWidth,
              b = c.frameY + c.frameHeight;
    const bool reachesLeftOrRight = litNear(l + band, t, l + band + 40, b) ||
                                    litNear(r - band - 40, t, r - band, b);
    const bool reachesTopOrBottom = litNear(l, t + band, r, t + band + 40) ||
                                    litNear(l, b - band - 40, r, b - band);
    EXPECT_TRUE(reachesLeftOrRight && reachesTopOrBottom) << "the frame fills its area";
    EXPECT_TRUE(program->running());
}

INSTANTIATE_TEST_SUITE_P(Screens, SaverFrame,
                         testing::Values(
                             // bars left and right / above and below
                             ScreenCase{"server", 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"server", 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"surface", 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"surface", 960, 1000, 0, 140, 960, 720}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return nameOf(info.param);
                         });

TEST_F(SaverOnDesktop, ButtonsAndTheWheelDoNotEndItButAKeyDoesWithinASecond) {
    ASSERT_TRUE(startSaver());
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000)));
    xdotool({"click", "1"});
    xdotool({"click", "3"});
    xdotool({"click", "4"});  // a wheel notch
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000))) << "a click ended the saver";
    const auto pressed = Clock::now();
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    EXPECT_LT(Clock::now() - pressed, milliseconds(1000));
}

TEST_F(SaverOnDesktop, KeysWithAltAndF10EndItToo) {
    for (const char* key : {"alt+x", "F10"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(startSaver());
        ASSERT_TRUE(stillRunningAfter(milliseconds(800)));
        xdotool({"key", key});
        EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    }
}

TEST_F(SaverOnDesktop, AOnePixelMoveAwayFromTheFirstReportedPositionEndsIt) {
    ASSERT_TRUE(startSaver());  // the pointer rests at (200, 200)
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000)));
    // The place where the window appeared under the pointer is the first
    // position reported, unless the saver's set-up dropped that report; then
    // the first move is, and ends nothing.
    xdotool({"mousemove", "201", "200"});
    if (stillRunningAfter(milliseconds(700))) {
        xdotool({"mousemove", "201", "201"});
    }
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
}

}  // namespace
}  // namespace desktop_test
