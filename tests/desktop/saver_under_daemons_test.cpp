// The Linux saver as the Debian package installs it, hosted by the real
// saver daemons (XScreenSaver, xsecurelock) and by plain windows standing in
// for theirs, each on a private 16:9 Xvfb screen so the bars show. The
// daemons run as the user nobody: XScreenSaver launches no hacks as root.
#include "daemon_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

namespace desktop_test {
namespace {

TEST_F(SaverUnderDaemons, XScreenSaverRunsItInItsOwnWindowAndEndsItOnAKey) {
    adoptOrphans();  // the daemon's launcher ends before the saver does
    ASSERT_TRUE(home->write(".xscreensaver",
                            "timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\n"
                            "splash: False\ndpmsEnabled: False\nmode: one\nselected: 0\n"
                            "captureStderr: False\nprograms: \\\n  \"Marevo\" " +
                                package->path(hackPath) + " --root \\n\\\n\n"));
    Child daemon(asNobody(home->path(), {"xscreensaver", "-no-splash", "-verbose"}),
                 screen->display(), environment());
    // -activate fails until the daemon is up.
    const auto started = Clock::now();
    while (runTool(asNobody(home->path(), {"xscreensaver-command", "-activate"}),
                   screen->display()) != 0) {
        ASSERT_LT(Clock::now() - started, milliseconds(10000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(100));
    }
    const auto activated = Clock::now();
    std::optional<Launch> launch;
    while (!(launch = launchIn(daemon.errorOutput()))) {
        ASSERT_LT(Clock::now() - activated, milliseconds(5000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(20));
    }
    // The daemon logs the launch between fork and exec: the saver's own
    // environment shows once it runs.
    std::string window;
    while ((window = environmentOf(launch->pid, "XSCREENSAVER_WINDOW")).empty()) {
        ASSERT_LT(Clock::now() - activated, milliseconds(5000)) << "no XSCREENSAVER_WINDOW";
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(std::strtoul(window.c_str(), nullptr, 16), launch->window)
        << "it was handed the daemon's window, not " << window;

    std::this_thread::sleep_until(activated + milliseconds(1500));
    const RgbImage first = screenshot("xscreensaver-1");
    std::this_thread::sleep_for(milliseconds(500));
    const RgbImage second = screenshot("xscreensaver-2");
    expectEffect(first, 0, 0, screenWidth, screenHeight);
    expectEffect(second, 0, 0, screenWidth, screenHeight);
    EXPECT_GT(differingPixels(first, second, 0, 0, screenWidth, screenHeight), 10000) << "it moves";
    for (const std::string& windowClass : topLevelClasses(screen->display()))
        EXPECT_EQ(windowClass, "XScreenSaver") << "a top-level window that is not the daemon's";

    // Past the daemon's input grace a key unblanks: the daemon sends SIGTERM.
    xdotool({"key", "space"});
    EXPECT_EQ(waitForDescendant(launch->pid, milliseconds(1000)), 128 + SIGTERM);
    const std::string log = daemon.errorOutput();
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("marevo:"), std::string::npos) << log;
}

TEST_F(SaverUnderDaemons, ThePreviewsWindowIdWinsOverXScreenSaverWindow) {
    // The settings preview appends --window-id to the programs line's --root.
    PlainWindow daemonWindow(screen->display(), 0, 0, screenWidth, screenHeight, 0xFFFFFF);
    PlainWindow preview(screen->display(), 100, 120, 565, 317, 0x808080);
    Child saver(saverCommand({"--root", "--window-id", preview.hexId()}), screen->display(),
                environment({"XSCREENSAVER_WINDOW=" + daemonWindow.hexId()}));
    ASSERT_FALSE(saver.waitForExit(milliseconds(1500))) << saver.errorOutput();
    const RgbImage shot = screenshot("preview");
    expectEffect(shot, 100, 120, 565, 317);
    int untouched = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (x < 100 || x >= 665 || y < 120 || y >= 437) untouched += shot.at(x, y) == 0xFFFFFF;
    EXPECT_EQ(untouched, screenWidth * screenHeight - 565 * 317)
        << "XSCREENSAVER_WINDOW left alone";
    EXPECT_EQ(topLevelClasses(screen->display()).size(), 2u) << "no window of its own";
}

TEST_F(SaverUnderDaemons, XsecurelockRunsItBehindTheLockAndSigusr1LeavesItRunning) {
    adoptOrphans();
    Child locker(asNobody(home->path(), {"xsecurelock"}), screen->display(),
                 environment({"XSECURELOCK_SAVER=" + package->path(securelockSaverPath),
                              "XSECURELOCK_SAVER_RESET_ON_AUTH_CLOSE=1"}));
    // The saver: a process of ours running the staged link.
    const auto started = Clock::now();
    int pid = 0;
    while (pid == 0) {
        ASSERT_LT(Clock::now() - started, milliseconds(5000)) << locker.errorOutput();
        std::this_thread::sleep_for(milliseconds(20));
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream in(entry.path() / "cmdline");
            std::string first;
            std::getline(in, first, '\0');
            if (first == package->path(securelockSaverPath))
                pid = std::stoi(entry.path().filename());
        }
    }
    const std::string window = environmentOf(pid, "XSCREENSAVER_WINDOW");
    EXPECT_TRUE(!window.empty() && window.find_first_not_of("0123456789") == std::string::npos)
        << "xsecurelock's ids are decimal: " << window;
    std::this_thread::sleep_until(started + milliseconds(2000));
    expectEffect(screenshot("xsecurelock"), 0, 0, screenWidth, screenHeight);

    // A key opens the login prompt, Escape closes it: the saver gets SIGUSR1.
    xdotool({"key", "a"});
    std::this_thread::sleep_for(milliseconds(500));
    xdotool({"key", "Escape"});
    EXPECT_FALSE(goneWithin(pid, milliseconds(1000))) << "SIGUSR1 ended it";

    kill(locker.pid(), SIGTERM);
    EXPECT_TRUE(goneWithin(pid, milliseconds(1000)));
}

// Hosted on every screen depth it serves on its own: TrueColor 24 and 16,
// and 8-bit PseudoColor, where its colormap goes on the daemon's window.
class SaverInAPlainWindow : public SaverUnderDaemons, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SaverUnderDaemons::SetUp();
        depth = GetParam();
        if (depth == 24) return;
        screen = std::make_unique<XvfbScreen>(screenWidth, screenHeight, depth);
        ASSERT_TRUE(screen->running());
    }
};

TEST_P(SaverInAPlainWindow, FollowsResizesAndExposuresAndEndsQuietlyWhenTheWindowGoes) {
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
    Child saver(saverCommand({"--window-id", std::to_string(daemonWindow.id())}), screen->display(),
                environment());
    ASSERT_FALSE(saver.waitForExit(milliseconds(1500))) << saver.errorOutput();
    expectEffectOnScreen("plain-small", 0, 0, 640, 360);

    // Keys, buttons and the pointer are the daemon's business, not ours: they
    // end nothing, and nothing of the input or the window is taken.
    xdotool({"mousemove", "300", "200"});
    xdotool({"key", "space"});
    xdotool({"click", "1"});
    xdotool({"mousemove", "10", "10"});
    EXPECT_TRUE(keyboardGrabbable(screen->display())) << "it holds a grab";
    EXPECT_EQ(daemonWindow.propertyCount(), 0) << "it set properties on the daemon's window";
    EXPECT_EQ(topLevelClasses(screen->display()).size(), 1u) << "a window of its own";

    xdotool({"windowsize", daemonWindow.hexId(), std::to_string(screenWidth),
             std::to_string(screenHeight)});
    ASSERT_FALSE(saver.waitForExit(milliseconds(700))) << saver.errorOutput();
    expectEffectOnScreen("plain-large", 0, 0, screenWidth, screenHeight);

    // A window over the bar goes away: the server paints the daemon window's grey
    // background there, and the saver the black bar again.
    PlainWindow(screen->display(), 20, 20, 100, 100, 0xFF0000).destroy();
    ASSERT_FALSE(saver.waitForExit(milliseconds(500))) << saver.errorOutput();
    expectEffectOnScreen("plain-exposed", 0, 0, screenWidth, screenHeight);

    daemonWindow.destroy();
    EXPECT_EQ(saver.waitForExit(milliseconds(1000)), 0);
    EXPECT_EQ(saver.errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, SaverInAPlainWindow, testing::Values(24, 16, 8),
                         [](const testing::TestParamInfo<int>& info) {
                             return "depth" + std::to_string(info.param);
                         });

// The shared memory segments a process made (MIT-SHM images) that still exist.
int sharedSegmentsOf(int pid) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string key, id, permissions, size;
        int creator = 0;
        fields >> key >> id >> permissions >> size >> creator;
        count += creator == pid;
    }
    return count;
}

bool segmentsGoneWithin(int pid, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (sharedSegmentsOf(pid) > 0) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// An end signal ends it by that signal once it has cleaned up, as the
// daemons' own hacks end: the shell sees 128 + the signal, and the images
// it shared with the X server are gone.
TEST_F(SaverUnderDaemons, EndSignalsEndItByTheSignalAndSigusr1DoesNot) {
    {
        // As soon as it listens, even before its first frame: a daemon's
        // preview ends a saver as quickly as it started it.
        PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
        Child saver(saverCommand({"-window-id", daemonWindow.hexId()}), screen->display(),
                    environment());
        ASSERT_TRUE(waitForSignalHandler(saver.pid(), SIGTERM, milliseconds(3000)));
        kill(saver.pid(), SIGTERM);
        EXPECT_EQ(saver.waitForExit(milliseconds(1000)), 128 + SIGTERM);
        EXPECT_EQ(saver.errorOutput(), "");
    }
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
        Child saver(saverCommand({"-window-id", daemonWindow.hexId()}), screen->display(),
                    environment());
        ASSERT_FALSE(saver.waitForExit(milliseconds(800))) << saver.errorOutput();
        EXPECT_GT(sharedSegmentsOf(saver.pid()), 0) << "it shares no images with the X server";
        kill(saver.pid(), SIGUSR1);
        ASSERT_FALSE(saver.waitForExit(milliseconds(300))) << "SIGUSR1 ended it";
        const int pid = saver.pid();
        kill(pid, signal);
        EXPECT_EQ(saver.waitForExit(milliseconds(1000)), 128 + signal);
        EXPECT_EQ(saver.errorOutput(), "");
        EXPECT_TRUE(segmentsGoneWithin(pid, milliseconds(1000))) << "its shared memory stayed";
    }
}

// --help, -h and --version print one text and end with 0, with or without
// a display, and open no window; the first of them counts.
TEST_F(SaverUnderDaemons, HelpAndVersionPrintOneTextAndEndWithZeroWithoutAWindow) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--help"}, "Usage: marevo "},
        {{"-h"}, "Usage: marevo "},
        {{"--root", "-h", "--version"}, "Usage: marevo "},
        {{"--version"}, "marevo 1."},
        {{"/s", "--version", "--help"}, "marevo 1."},
    };
    WindowWatch watch(*screen);
    for (const auto& [arguments, start] : cases) {
        for (const std::string& display : {screen->display(), std::string()}) {
            SCOPED_TRACE(testing::PrintToString(arguments) + " on \"" + display + "\"");
            // Its standard output with its errors, into the file we read.
            std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" >&2"};
            const std::vector<std::string> saver = saverCommand(arguments);
            command.insert(command.end(), saver.begin(), saver.end());
            Child child(command, display, environment());
            EXPECT_EQ(child.waitForExit(milliseconds(3000)), 0);
            const std::string text = child.errorOutput();
            EXPECT_EQ(text.rfind(start, 0), 0u) << text;
            EXPECT_EQ(text.find(start, 1), std::string::npos) << "more than one text: " << text;
        }
    }
    EXPECT_EQ(watch.windowsCreated(), 0);
}

// Started by hand with --root, as the daemons' hacks are: on the root
// window, with no window of its own.
TEST_F(SaverUnderDaemons, RootWithoutXScreenSaverWindowDrawsOnTheRootWindow) {
    WindowWatch watch(*screen);
    Child saver(saverCommand({"--root"}), screen->display(), environment({"XSCREENSAVER_WINDOW"}));
    ASSERT_FALSE(saver.waitForExit(milliseconds(1500))) << saver.errorOutput();
    const RgbImage first = screenshot("root-1");
    std::this_thread::sleep_for(milliseconds(500));
    const RgbImage second = screenshot("root-2");
    expectEffect(second, 0, 0, screenWidth, screenHeight);
    EXPECT_GT(differingPixels(first, second, 0, 0, screenWidth, screenHeight), 10000) << "it moves";
    EXPECT_EQ(watch.windowsCreated(), 0) << "a window of its own";
    kill(saver.pid(), SIGTERM);
    EXPECT_EQ(saver.waitForExit(milliseconds(1000)), 128 + SIGTERM);
    EXPECT_EQ(saver.errorOutput(), "");
}

// How often the process's main thread has gone to sleep and been woken.
long wakeUps(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Wake-ups within a second: about 60 for a saver drawing its frames.
long wakeUpsInASecond(int pid) {
    const long before = wakeUps(pid);
    std::this_thread::sleep_for(milliseconds(1000));
    return wakeUps(pid) - before;
}

// A window nobody can see (unmapped: a preview pane on another tab; wholly
// covered) gets no frames: the saver sleeps until it can be seen again, and
// still ends at once on SIGTERM.
TEST_F(SaverUnderDaemons, AWindowNobodyCanSeeGetsNoFramesUntilItShowsAgain) {
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
    Child saver(saverCommand({"--window-id", daemonWindow.hexId()}), screen->display(),
                environment());
    ASSERT_FALSE(saver.waitForExit(milliseconds(1000))) << saver.errorOutput();
    // About 60 a second; a sanitized build on a busy machine draws fewer.
    EXPECT_GT(wakeUpsInASecond(saver.pid()), 12) << "it draws while it is seen";

    xdotool({"windowunmap", daemonWindow.hexId()});
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_LT(wakeUpsInASecond(saver.pid()), 8) << "it draws in an unmapped window";
    xdotool({"windowmap", daemonWindow.hexId()});
    ASSERT_FALSE(saver.waitForExit(milliseconds(500))) << saver.errorOutput();
    expectEffect(screenshot("hidden-mapped-again"), 0, 0, 640, 360);

    {
        PlainWindow cover(screen->display(), 0, 0, 800, 400, 0xFF0000);
        std::this_thread::sleep_for(milliseconds(100));
        EXPECT_LT(wakeUpsInASecond(saver.pid()), 8) << "it draws in a covered window";
    }
    ASSERT_FALSE(saver.waitForExit(milliseconds(500))) << saver.errorOutput();
    expectEffect(screenshot("hidden-uncovered"), 0, 0, 640, 360);

    xdotool({"windowunmap", daemonWindow.hexId()});
    std::this_thread::sleep_for(milliseconds(200));
    kill(saver.pid(), SIGTERM);
    EXPECT_EQ(saver.waitForExit(milliseconds(1000)), 128 + SIGTERM);
    EXPECT_EQ(saver.errorOutput(), "");
}

// Started with standard input, output and error closed, it must not let
// the X connection or its own pipe take those numbers: a line for stderr
// would otherwise be written into the X server's stream.
TEST_F(SaverUnderDaemons, WithTheStandardDescriptorsClosedTheyHoldNothingOfItsOwn) {
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
    std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" <&- >&- 2>&-"};
    const std::vector<std::string> saver = saverCommand({"--window-id", daemonWindow.hexId()});
    command.insert(command.end(), saver.begin(), saver.end());
    Child child(command, screen->display(), environment());
    ASSERT_TRUE(waitForSignalHandler(child.pid(), SIGTERM, milliseconds(3000)));
    ASSERT_FALSE(child.waitForExit(milliseconds(800)));
    for (const int fd : {0, 1, 2}) {
        SCOPED_TRACE(fd);
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(
                      "/proc/" + std::to_string(child.pid()) + "/fd/" + std::to_string(fd), error),
                  "/dev/null");
    }
    kill(child.pid(), SIGTERM);
    EXPECT_EQ(child.waitForExit(milliseconds(1000)), 128 + SIGTERM);
}

TEST_F(SaverUnderDaemons, WhenTheXServerGoesItEndsWithOneLineAndTwo) {
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
    Child saver(saverCommand({"--window-id", daemonWindow.hexId()}), screen->display(),
                environment());
    ASSERT_FALSE(saver.waitForExit(milliseconds(800))) << saver.errorOutput();
    daemonWindow.leaveOnScreen();  // our own client would end with the server too
    ASSERT_FALSE(saver.waitForExit(milliseconds(200))) << saver.errorOutput();
    screen.reset();
    EXPECT_EQ(saver.waitForExit(milliseconds(2000)), 2);
    const std::string text = saver.errorOutput();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// A saver in an IPC namespace of its own (a sandbox such as Flatpak's or
// firejail's) shares no memory with the X server: it must say so and end,
// not leave the window blank and draw on for nothing.
TEST_F(SaverUnderDaemons, WhenTheServerCannotTakeItsImagesItEndsWithOneLineAndTwo) {
    const std::string unshare = findTool("unshare");
    if (unshare.empty() || runTool({unshare, "--ipc", "true"}, screen->display()) != 0)
        GTEST_SKIP() << "no IPC namespace of its own can be made here";
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 360, 0x808080);
    std::vector<std::string> command = saverCommand({"--window-id", daemonWindow.hexId()});
    command.insert(command.begin(), {unshare, "--ipc"});
    Child saver(command, screen->display(), environment());
    EXPECT_EQ(saver.waitForExit(milliseconds(3000)), 2);
    const std::string text = saver.errorOutput();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.rfind("marevo: cannot show frames in window " + daemonWindow.hexId(), 0), 0u)
        << text;
}

struct BadWindowCase {
    std::vector<std::string> arguments;
    std::string environmentWindow;  // XSCREENSAVER_WINDOW ("" unset)
};

TEST_F(SaverUnderDaemons, AWindowItCannotUseEndsItWithOneLineAndTwo) {
    PlainWindow other(screen->display(), 0, 0, 64, 36, 0);
    const BadWindowCase cases[] = {
        {{"--window-id", "nope"}, ""},
        {{"--window-id", "0x1"}, ""},  // no such window
        {{"--window-id"}, ""},
        {{"-root"}, "0x60000A junk"},
        {{"--root", "--window-id", "12abc"}, other.hexId()},
    };
    for (const BadWindowCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) +
                     " XSCREENSAVER_WINDOW=" + c.environmentWindow);
        Child saver(saverCommand(c.arguments), screen->display(),
                    environment({"XSCREENSAVER_WINDOW=" + c.environmentWindow}));
        EXPECT_EQ(saver.waitForExit(milliseconds(3000)), 2);
        const std::string text = saver.errorOutput();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.rfind("marevo: ", 0), 0u) << text;
    }
    EXPECT_EQ(topLevelClasses(screen->display()).size(), 1u) << "a window was opened";
}

}  // namespace
}  // namespace desktop_test
