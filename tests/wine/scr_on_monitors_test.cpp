// Marevo.scr under Wine on a desktop of one, two and three monitors (Xorg
// with the dummy driver). Wine reports every monitor of its one adapter
// under the same GUID and drives them all through the primary monitor, so
// the saver has one display: the primary, in 640 x 480; the others keep
// their modes. On every count it must draw there and end on a key with 0.
#include "tests/support/monitor_desktop.h"
#include "tests/wine/saver_frame.h"
#include "tests/wine/wine_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto saverUpLimit = 30s;
constexpr auto inputEndsLimit = 2500ms;

struct MonitorCase {
    const char* name;
    int monitors;
};

// GoogleTest finds this by argument lookup and prints the parameter with it, such as "3 monitors".
void PrintTo(const MonitorCase& c, std::ostream* out) { *out << c.monitors << " monitors"; }

class ScrOnMonitors : public testing::TestWithParam<MonitorCase> {
protected:
    void SetUp() override {
        tools = configuredWineTools();
        const std::string missing = missingWineTool(tools);
        if (!missing.empty()) GTEST_SKIP() << "Wine tests skipped: " << missing;
        const std::string noDesktop = missingMonitorDesktop(MAREVO_XORG, MAREVO_MONITORS_CONFIG);
        if (!noDesktop.empty()) GTEST_SKIP() << "monitor desktop tests skipped: " << noDesktop;
        // Unavailable Wine tools or monitor desktop skip the test above; from here on a missing
        // piece is a failure.
        ASSERT_FALSE(std::string(MAREVO_XRANDR).empty()) << "xrandr is needed";
        ASSERT_TRUE(std::filesystem::exists(tools.saver)) << tools.saver << " is missing";
        ASSERT_TRUE(std::filesystem::exists(tools.prefix + "/system.reg"))
            << "the Wine prefix was not prepared";

        // The log folder has to be set before the desktop starts, because log() builds its paths
        // from it.
        logDir = freshTestLogDir(tools);
        startMonitorDesktop(screen, MAREVO_XORG, MAREVO_MONITORS_CONFIG, log("xorg.log"));
    }

    // GoogleTest calls this even when SetUp skipped or failed, so an empty screen name means there
    // is no Wine session to end. The session is ended while its display is still up; the screen
    // goes last.
    void TearDown() override {
        if (!screen.name.empty()) endWineSession(tools, screen, log("wineserver.log"));
        killProcess(saver);
        stopVirtualScreen(screen);
    }

    std::string log(const std::string& file) const { return logDir + "/" + file; }

    // Runs against the test's own display. False covers both a run that gave no exit status and a
    // non-zero one.
    bool xrandr(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {MAREVO_XRANDR};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto status = runProcess(argv, {"DISPLAY=" + screen.name}, log("xrandr.out"), 10s);
        return status && *status == 0;
    }

    // The primary monitor's frame once it is in 640 x 480 and shows a lit
    // relief; an empty image if that does not happen in time.
    RgbImage waitForPrimaryFrame() {
        const auto palette = convertedPalette(tools.image);
        const auto deadline = std::chrono::steady_clock::now() + saverUpLimit;
        // A saver that has already exited ends the wait at once instead of using up the 30
        // seconds.
        while (std::chrono::steady_clock::now() < deadline && isRunning(saver)) {
            const std::vector<MonitorArea> monitors = activeMonitors(screen);
            // The first entry is taken as the primary. Its mode is checked before the capture
            // because examineScreenshot finds no colours at all in a crop that is not 640 x 480.
            if (!monitors.empty() && monitors[0].width == 640 && monitors[0].height == 480) {
                RgbImage shot = cropToMonitor(captureScreen(screen), monitors[0]);
                // 32 colours only show that drawing has begun; the test itself asks for 64.
                if (examineScreenshot(shot, palette).distinctColours >= 32) return shot;
            }
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

    WineTools tools;
    VirtualScreen screen;
    ChildProcess saver;
    std::string logDir;
};

TEST_P(ScrOnMonitors, DrawsOnThePrimaryAndAKeyEndsItWithZero) {
    const int count = GetParam().monitors;
    // The desktop has to come up with two monitors: one is switched off here for a count of 1, a
    // third is added below for 3, and a count of 2 changes nothing.
    if (count == 1) {
        ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--off"}));
    }
    if (count == 3) {
        // An output accepts only modes on its own list, so 800x600 is added to DUMMY2 before it is
        // selected.
        ASSERT_TRUE(xrandr({"--addmode", "DUMMY2", "800x600"}));
        ASSERT_TRUE(xrandr({"--output", "DUMMY2", "--mode", "800x600", "--right-of", "DUMMY1"}));
    }
    // Taken after the layout is set and before the saver starts, this is the baseline for the
    // checks during and after the run. Entries are matched by index, so the order must stay the
    // same.
    const std::vector<MonitorArea> before = activeMonitors(screen);
    ASSERT_EQ(static_cast<int>(before.size()), count);

    saver = startSaver(tools, screen, {"/s"}, log("saver.log"));
    const RgbImage first = waitForPrimaryFrame();
    ASSERT_GT(first.width, 0) << "no lit relief on the primary monitor within "
                              << saverUpLimit.count() << " s";
    // Gives the relief time to move, so that the two frames can differ by more than 1000 pixels.
    std::this_thread::sleep_for(500ms);
    const std::vector<MonitorArea> during = activeMonitors(screen);
    // Must stop the test on a mismatch, as during[0] and before[i] are indexed below.
    ASSERT_EQ(during.size(), before.size());
    const RgbImage whole = captureScreen(screen);
    // The whole desktop is saved before any frame check, so a failed run leaves a picture to look
    // at.
    writePng(whole, log("desktop.png"));
    const RgbImage second = cropToMonitor(whole, during[0]);

    const auto palette = convertedPalette(tools.image);
    for (const RgbImage* shot : {&first, &second}) {
        const SaverScreenshot seen = examineScreenshot(*shot, palette);
        EXPECT_EQ(seen.foreignPixels, 0) << "colours that are not in the image's palette";
        EXPECT_GE(seen.distinctColours, 64) << "too few shades for a lit relief";
        EXPECT_GE(seen.brightestMinimum, 224) << "no bright spot";
        EXPECT_TRUE(seen.bandUniform)
            << "the two-pixel band outside the shown rectangle was drawn on";
    }
    EXPECT_GT(changedPixels(first, second), 1000) << "the frame does not move";
    // The other monitors keep their modes.
    for (std::size_t i = 1; i < during.size(); ++i) {
        EXPECT_EQ(during[i].width, before[i].width) << during[i].output;
        EXPECT_EQ(during[i].height, before[i].height) << during[i].output;
    }

    ASSERT_TRUE(runXdotool(tools, screen, {"key", "x"}, log("xdotool.out")));
    // Waiting well past the 2.5-second limit separates a slow exit, reported with its measured
    // time, from a saver that never reacts to the key.
    const TimedExit end = waitTimed(saver, 10s);
    ASSERT_TRUE(end.status.has_value()) << "a key did not end the saver";
    EXPECT_EQ(*end.status, 0);
    EXPECT_LE(end.waited.count(), inputEndsLimit.count());
    RecordProperty("key_to_exit_ms", static_cast<int>(end.waited.count()));

    // Every monitor back in its own mode.
    const std::vector<MonitorArea> after = activeMonitors(screen);
    // Unlike the check during the run, the loop below starts at 0: the primary too must have left
    // 640 x 480 if that was not its mode before. Only sizes are compared, not positions.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].width, before[i].width) << after[i].output;
        EXPECT_EQ(after[i].height, before[i].height) << after[i].output;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScrOnMonitors,
                         testing::Values(MonitorCase{"OneMonitor", 1},
                                         MonitorCase{"TwoMonitors", 2},
                                         MonitorCase{"ThreeMonitors", 3}),
                         [](const testing::TestParamInfo<MonitorCase>& info) {
                             // The name becomes the last part of the test's full name, so each
                             // case needs its own, made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
