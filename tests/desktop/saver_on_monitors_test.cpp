// The Linux saver end to end on a desktop of two monitors of different
// sizes (Xorg with the dummy driver: 1280 x 720 primary, 1024 x 768 right of
// it): what each shows, the input that ends it, and monitors that come and
// go while it runs.
#include "tests/support/frame_view.h"
#include "tests/support/image_palette.h"
#include "tests/support/monitor_desktop.h"
#include "tests/support/window_managers.h"

#include <gtest/gtest.h>
// After gtest, whose names Xlib's None macro would replace.
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto saverUpLimit = 15s;
constexpr auto inputEndsLimit = 1000ms;

// The saver leaves the frame's outermost two pixels undrawn: the counts
// judge the shown rectangle (2, 2)-(638, 478), all but one pixel at its edge.
constexpr JudgedRectangle shownRectangle = {.inset = 2, .band = 1};

class SaverOnMonitors : public testing::Test {
protected:
    void SetUp() override {
        const std::string missing = missingMonitorDesktop(MAREVO_XORG, MAREVO_MONITORS_CONFIG);
        if (!missing.empty()) GTEST_SKIP() << "monitor desktop tests skipped: " << missing;
        ASSERT_FALSE(std::string(MAREVO_XDOTOOL).empty()) << "xdotool is needed";
        ASSERT_FALSE(std::string(MAREVO_XRANDR).empty()) << "xrandr is needed";
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDir = std::string(MAREVO_MONITOR_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        startMonitorDesktop(screen, MAREVO_XORG, MAREVO_MONITORS_CONFIG, log("xorg.log"));
        const auto entries = convertedPalette(MAREVO_IMAGE_FILE);
        palette.insert(entries.begin(), entries.end());
    }

    void TearDown() override {
        killProcess(saver);
        killProcess(manager);
        stopVirtualScreen(screen);
    }

    std::string log(const std::string& file) const { return logDir + "/" + file; }

    bool tool(const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto status = runProcess(argv, {"DISPLAY=" + screen.name}, log("tools.out"), 10s);
        return status && *status == 0;
    }
    bool xdotool(const std::vector<std::string>& arguments) {
        return tool(MAREVO_XDOTOOL, arguments);
    }
    bool xrandr(const std::vector<std::string>& arguments) {
        return tool(MAREVO_XRANDR, arguments);
    }

    // The pointer rests at (x, y) when the saver starts; true once every
    // monitor of the desktop shows a lit relief.
    bool startSaverWithPointerAt(int x, int y) {
        if (!xdotool({"mousemove", std::to_string(x), std::to_string(y)})) return false;
        monitors = activeMonitors(screen);
        saver = startProcess({MAREVO_PROGRAM},
                             {"DISPLAY=" + screen.name, "WAYLAND_DISPLAY=",
                              "LSAN_OPTIONS=suppressions=" MAREVO_LEAK_SUPPRESSIONS},
                             log("saver.log"));
        const auto deadline = std::chrono::steady_clock::now() + saverUpLimit;
        while (std::chrono::steady_clock::now() < deadline && isRunning(saver)) {
            const std::vector<FrameView> seen = examineAll(monitors);
            bool allDrawing = true;
            for (const FrameView& view : seen)
                allDrawing = allDrawing && view.distinctColours >= 32;
            if (allDrawing) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    std::vector<FrameView> examineAll(const std::vector<MonitorArea>& areas,
                                      const std::string& keep = "") {
        const RgbImage shot = captureScreen(screen);
        if (!keep.empty()) writePng(shot, log(keep));
        std::vector<FrameView> seen;
        for (const MonitorArea& area : areas)
            seen.push_back(examineFrame(cropToMonitor(shot, area), palette, shownRectangle));
        return seen;
    }

    // Screenshots until all the monitors show one frame (each is presented
    // in turn, so a shot may fall between two of them); how many it took,
    // or 0 when none of the tries showed one frame everywhere.
    int triesUntilOneFrameEverywhere(const std::vector<MonitorArea>& areas, int tries) {
        for (int attempt = 1; attempt <= tries; ++attempt) {
            const std::vector<FrameView> seen = examineAll(areas);
            bool same = true;
            for (std::size_t i = 1; i < seen.size(); ++i)
                same = same && framesDiffer(seen[0], seen[i]) == 0;
            if (same) return attempt;
            std::this_thread::sleep_for(30ms);
        }
        return 0;
    }

    // Each monitor shows a lit relief in the palette, nothing outside the
    // shown rectangle, and a frame that moves.
    void expectMovingFrames(const std::vector<MonitorArea>& areas, const std::string& keep) {
        const std::vector<FrameView> first = examineAll(areas, keep);
        std::this_thread::sleep_for(300ms);
        const std::vector<FrameView> second = examineAll(areas);
        for (std::size_t i = 0; i < areas.size(); ++i) {
            SCOPED_TRACE(areas[i].output);
            EXPECT_EQ(first[i].litOutside, 0) << "the bars and the band are black";
            EXPECT_EQ(first[i].foreignPixels, 0) << "every colour is one of the palette's";
            EXPECT_GT(first[i].distinctColours, 60) << "a lit relief, not a flat frame";
            EXPECT_GT(framesDiffer(first[i], second[i]), 1000) << "the frame moves";
        }
    }

    // Whether within the time every monitor shows a lit relief and nothing
    // of the desktop (a panel, a cropped or shrunk window) beside it: the
    // last screenshot taken before the time is up is judged (judging is
    // slow under the sanitizers, taking one is not).
    bool coveredWithin(const std::vector<MonitorArea>& areas, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        RgbImage shot = captureScreen(screen);
        while (std::chrono::steady_clock::now() + 60ms < deadline) {
            std::this_thread::sleep_for(50ms);
            shot = captureScreen(screen);
        }
        for (const MonitorArea& area : areas) {
            const FrameView view = examineFrame(cropToMonitor(shot, area), palette, shownRectangle);
            if (view.foreignPixels != 0 || view.distinctColours <= 60) {
                writePng(shot, log("uncovered.png"));
                return false;
            }
        }
        return true;
    }

    void expectAKeyEndsItWithZero() {
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(xdotool({"key", "space"}));
        const auto status = waitForExit(saver, 5s);
        ASSERT_TRUE(status.has_value()) << "a key did not end the saver";
        EXPECT_EQ(*status, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, inputEndsLimit);
    }

    VirtualScreen screen;
    ChildProcess saver;
    ChildProcess manager;
    std::vector<MonitorArea> monitors;
    std::set<std::uint32_t> palette;
    std::string logDir;
};

TEST_F(SaverOnMonitors, BothShowTheSameFrameFittedWithBarsAndNoPointerUntilAKey) {
    ASSERT_TRUE(startSaverWithPointerAt(200, 200)) << "not drawing on both monitors";
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].width, 1280);
    EXPECT_EQ(monitors[1].width, 1024);
    expectMovingFrames(monitors, "desktop.png");
    const int tries = triesUntilOneFrameEverywhere(monitors, 20);
    EXPECT_GT(tries, 0) << "the monitors never showed one frame";
    RecordProperty("screenshots_until_one_frame", tries);
    EXPECT_TRUE(pointerHidden(screen)) << "the pointer shows over the first monitor";
    expectAKeyEndsItWithZero();
}

TEST_F(SaverOnMonitors, AOnePixelMoveOnTheSecondMonitorEndsIt) {
    const int x = 1280 + 300, y = 300;
    ASSERT_TRUE(startSaverWithPointerAt(x, y)) << "not drawing on both monitors";
    EXPECT_TRUE(pointerHidden(screen)) << "the pointer shows over the second monitor";
    // The place under the pointer when the window appeared is the first
    // position reported, unless the set-up dropped that report; then the
    // first move is the origin and ends nothing.
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(x + 1), std::to_string(y)}));
    auto status = waitForExit(saver, 700ms);
    if (!status) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(x + 1), std::to_string(y + 1)}));
        status = waitForExit(saver, inputEndsLimit);
    }
    ASSERT_TRUE(status.has_value()) << "a one-pixel move did not end the saver";
    EXPECT_EQ(*status, 0);
}

// A monitor added while it runs is covered too, the same frame fitted on it.
TEST_F(SaverOnMonitors, AThirdMonitorAddedWhileItRunsIsCoveredToo) {
    ASSERT_TRUE(startSaverWithPointerAt(200, 200)) << "not drawing on both monitors";
    ASSERT_TRUE(xrandr({"--addmode", "DUMMY2", "800x600"}));
    ASSERT_TRUE(xrandr({"--output", "DUMMY2", "--mode", "800x600", "--right-of", "DUMMY1"}));
    const std::vector<MonitorArea> three = activeMonitors(screen);
    ASSERT_EQ(three.size(), 3u);
    ASSERT_FALSE(waitForExit(saver, 1500ms).has_value()) << "ended when a monitor was added";
    expectMovingFrames(three, "desktop.png");
    EXPECT_GT(triesUntilOneFrameEverywhere(three, 20), 0) << "the monitors never showed one frame";
    expectAKeyEndsItWithZero();
}

// The one monitor switched to another size under it (no window manager):
// larger, then smaller, then a second monitor beside it. Each time every
// monitor shows the frame fitted to its new size, nothing cropped, nothing
// of the desktop showing.
TEST_F(SaverOnMonitors, AScreenResizedWhileItRunsIsCoveredAtItsNewSize) {
    const std::pair<const char*, std::vector<std::string>> modes[] = {
        {"m1024",
         {"63.50", "1024", "1072", "1176", "1328", "768", "771", "775", "798", "-hsync", "+vsync"}},
        {"m1920",
         {"148.50", "1920", "2008", "2052", "2200", "1080", "1084", "1089", "1125", "+hsync",
          "+vsync"}},
        {"m800",
         {"38.25", "800", "832", "912", "1024", "600", "603", "607", "624", "-hsync", "+vsync"}},
    };
    for (const auto& [name, timings] : modes) {
        std::vector<std::string> arguments{"--newmode", name};
        arguments.insert(arguments.end(), timings.begin(), timings.end());
        ASSERT_TRUE(xrandr(arguments));
        ASSERT_TRUE(xrandr({"--addmode", "DUMMY0", name}));
    }
    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--off"}));
    ASSERT_TRUE(xrandr({"--output", "DUMMY0", "--mode", "m1024", "--fb", "1024x768"}));
    ASSERT_TRUE(startSaverWithPointerAt(200, 200)) << "not drawing on the monitor";
    ASSERT_EQ(monitors.size(), 1u);
    const std::pair<const char*, const char*> sizes[] = {{"m1920", "1920x1080"},
                                                         {"m800", "800x600"}};
    for (const auto& [mode, size] : sizes) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(xrandr({"--output", "DUMMY0", "--mode", mode, "--fb", size}));
        const std::vector<MonitorArea> now = activeMonitors(screen);
        ASSERT_EQ(now.size(), 1u);
        ASSERT_FALSE(waitForExit(saver, 1000ms).has_value()) << "ended when the screen changed";
        expectMovingFrames(now, std::string("resized-") + size + ".png");
    }
    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0"}));
    const std::vector<MonitorArea> two = activeMonitors(screen);
    ASSERT_EQ(two.size(), 2u);
    ASSERT_FALSE(waitForExit(saver, 1000ms).has_value()) << "ended when a monitor was added";
    expectMovingFrames(two, "resized-two.png");
    expectAKeyEndsItWithZero();
}

// The same under window managers, each started before the saver or after
// it: `xrandr -s`, a larger mode, the first mode again, and then the
// manager killed, which lets the windows go at the size
// they had before the manager made them full screen. After each the whole
// screen is covered at its new size within a second.
struct ManagerRun {
    std::string name;
    std::vector<std::string> command;
    bool startedFirst = false;
    bool askedToEnd = false;  // SIGTERM, as a session ends it; else SIGKILL
};

std::ostream& operator<<(std::ostream& out, const ManagerRun& run) { return out << run.name; }

class SaverOnMonitorsUnderAManager : public SaverOnMonitors,
                                     public testing::WithParamInterface<ManagerRun> {
protected:
    bool startManager() {
        const std::vector<std::string> command = managerCommand(GetParam().command, logDir);
        manager =
            startProcess(command, {"DISPLAY=" + screen.name, "HOME=" + logDir}, log("manager.log"));
        const auto started = std::chrono::steady_clock::now() + 10s;
        while (
            !tool("/bin/sh", {"-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"}))
            if (std::chrono::steady_clock::now() > started) return false;
        // Before the saver: until the manager's start is done.
        return !GetParam().startedFirst || managerTakesNewWindows(screen.name, 10s);
    }

    // Ends the manager as the run says: the saver goes on over the areas
    // with moving frames, and a key still ends it.
    void expectItOutlivesTheManager(const std::vector<MonitorArea>& areas,
                                    const std::string& shot) {
        if (GetParam().askedToEnd)
            stopProcess(manager, 3s);
        else
            killProcess(manager);
        EXPECT_TRUE(coveredWithin(areas, 1000ms)) << "not covered within a second of its end";
        ASSERT_FALSE(waitForExit(saver, 1000ms).has_value()) << "ended when the manager ended";
        expectMovingFrames(areas, shot);
        expectAKeyEndsItWithZero();
    }
};

TEST_P(SaverOnMonitorsUnderAManager, TheScreenResizedIsCoveredAtItsNewSizeWithinASecond) {
    const ManagerRun& run = GetParam();
    if (!std::filesystem::exists(run.command[0])) GTEST_SKIP() << run.name << " is not installed";
    ASSERT_TRUE(xrandr({"--newmode", "m1920", "148.50", "1920", "2008", "2052", "2200", "1080",
                        "1084", "1089", "1125", "+hsync", "+vsync"}));
    ASSERT_TRUE(xrandr({"--addmode", "DUMMY0", "m1920"}));
    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--off"}));
    if (run.startedFirst) {
        ASSERT_TRUE(startManager()) << run.name << " did not start";
    }
    ASSERT_TRUE(startSaverWithPointerAt(200, 200)) << "not drawing on the monitor";
    if (!run.startedFirst) {
        ASSERT_TRUE(startManager()) << run.name << " did not start";
    }
    ASSERT_TRUE(coveredWithin(activeMonitors(screen), 3s)) << "not full screen under " << run.name;
    const std::vector<std::vector<std::vector<std::string>>> changes = {
        {{"-s", "1024x768"}},
        {{"--output", "DUMMY0", "--mode", "m1920", "--fb", "1920x1080"}},
        {{"--output", "DUMMY0", "--mode", "1280x720", "--fb", "1280x720"}},
    };
    int step = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE("change " + std::to_string(++step));
        for (const std::vector<std::string>& command : change) ASSERT_TRUE(xrandr(command));
        const std::vector<MonitorArea> now = activeMonitors(screen);
        EXPECT_TRUE(coveredWithin(now, 1000ms)) << "not covered within a second";
        expectMovingFrames(now, run.name + "-" + std::to_string(step) + ".png");
        ASSERT_TRUE(isRunning(saver)) << "ended when the screen changed";
    }
    expectItOutlivesTheManager(activeMonitors(screen), run.name + "-killed.png");
}

INSTANTIATE_TEST_SUITE_P(
    Managers, SaverOnMonitorsUnderAManager,
    testing::Values(ManagerRun{"icewm", {"/usr/bin/icewm"}, true},
                    ManagerRun{"metacity", {"/usr/bin/metacity"}, false},
                    ManagerRun{"openbox", {"/usr/bin/openbox", "--sm-disable"}, false},
                    ManagerRun{"fluxbox", {"/usr/bin/fluxbox"}, false},
                    ManagerRun{"xfwm4", {"/usr/bin/xfwm4", "--compositor=off"}, true}),
    [](const testing::TestParamInfo<ManagerRun>& info) { return info.param.name; });

// A window of another program over the first monitor's top-left corner,
// raised and given the focus, as a dialog is; it goes with the connection.
void showPopup(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x00FF00;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), 10, 10, 200, 120, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    XWindowAttributes state{};
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (XGetWindowAttributes(display, window, &state) && state.map_state != IsViewable &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    XRaiseWindow(display, window);
    if (state.map_state == IsViewable) XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// Both monitors under a window manager, started before the saver or after
// it, with a popup of another program, and then the manager ended: each
// monitor is covered whole within a second and stays covered (i3 put both
// windows on its focused workspace, icewm kept its taskbar over the window
// without the focus, fluxbox asked to end put the popup it held back on
// the root over the saver), the saver runs on, and a key ends it with 0.
class SaverOnTwoMonitorsUnderAManager : public SaverOnMonitorsUnderAManager {};

TEST_P(SaverOnTwoMonitorsUnderAManager, BothAreCoveredBeforeAndAfterItEnds) {
    const ManagerRun& run = GetParam();
    if (!std::filesystem::exists(run.command[0])) GTEST_SKIP() << run.name << " is not installed";
    if (run.startedFirst) {
        ASSERT_TRUE(startManager()) << run.name << " did not start";
    }
    ASSERT_TRUE(startSaverWithPointerAt(200, 200)) << "not drawing on both monitors";
    ASSERT_EQ(monitors.size(), 2u);
    if (!run.startedFirst) {
        ASSERT_TRUE(startManager()) << run.name << " did not start";
    }
    EXPECT_TRUE(coveredWithin(monitors, 3s)) << "not both covered under " << run.name;
    const std::unique_ptr<Display, int (*)(Display*)> other(XOpenDisplay(screen.name.c_str()),
                                                            XCloseDisplay);
    ASSERT_TRUE(other);
    showPopup(other.get());
    EXPECT_TRUE(coveredWithin(monitors, 1000ms)) << "not both covered after the popup";
    ASSERT_FALSE(waitForExit(saver, 2s).has_value()) << "ended by itself under " << run.name;
    EXPECT_TRUE(coveredWithin(monitors, 500ms)) << "not both covered a while later";
    expectMovingFrames(monitors, run.name + "-two.png");
    expectItOutlivesTheManager(monitors, run.name + "-two-ended.png");
}

INSTANTIATE_TEST_SUITE_P(
    Managers, SaverOnTwoMonitorsUnderAManager,
    testing::Values(ManagerRun{"i3", {"/usr/bin/i3", "-c", "@i3.config"}, true, false},
                    ManagerRun{"i3_after", {"/usr/bin/i3", "-c", "@i3.config"}, false, true},
                    ManagerRun{"icewm", {"/usr/bin/icewm"}, true, false},
                    ManagerRun{"fluxbox", {"/usr/bin/fluxbox"}, true, true},
                    ManagerRun{"fluxbox_after", {"/usr/bin/fluxbox"}, false, false},
                    ManagerRun{"openbox", {"/usr/bin/openbox", "--sm-disable"}, true, true},
                    ManagerRun{"metacity", {"/usr/bin/metacity"}, true, true},
                    ManagerRun{"xfwm4", {"/usr/bin/xfwm4", "--compositor=off"}, false, false}),
    [](const testing::TestParamInfo<ManagerRun>& info) { return info.param.name; });

TEST_F(SaverOnMonitors, ASecondMonitorSwitchedOffLeavesItRunningOnTheFirst) {
    ASSERT_TRUE(startSaverWithPointerAt(200, 200)) << "not drawing on both monitors";
    ASSERT_TRUE(xrandr({"--output", "DUMMY1", "--off"}));
    ASSERT_EQ(activeMonitors(screen).size(), 1u);
    ASSERT_FALSE(waitForExit(saver, 1500ms).has_value()) << "ended when a monitor was switched off";
    expectMovingFrames({monitors[0]}, "desktop.png");
    expectAKeyEndsItWithZero();
}

}  // namespace
