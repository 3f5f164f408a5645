// The saver as the Debian package installs it, under the real XScreenSaver
// daemon on a desktop of two monitors (Xorg with the dummy driver): the
// daemon runs one saver per monitor, each in a window of its own; both draw;
// the daemon ends both. The daemon runs as the user nobody.
#include "daemon_session.h"
#include "tests/support/monitor_desktop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace desktop_test {
namespace {

// Where the package puts the saver; the test runs the copy found through package.path(), not one
// installed on the machine.
const std::string hackPath = "/usr/libexec/xscreensaver/marevo";

// The daemon's log names each hack it launches: pid and window.
struct Launch {
    int pid = 0;
    unsigned long window = 0;
};

// Walks the whole log and returns the launches in the order they were logged. A line with forked
// "/x/marevo --root" in pid 1234 on window 0x60000A gives {1234, 0x60000A}; a launch of a program
// without marevo in its quoted command is passed over. The log holds everything so far, so each
// call starts again from the first launch.
std::vector<Launch> launchesIn(const std::string& log) {
    static const std::regex forked(
        R"(forked "[^"]*marevo[^"]*" in pid (\d+) on window (0x[0-9a-fA-F]+))");
    std::vector<Launch> launches;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), forked);
         match != std::sregex_iterator(); ++match)
        launches.push_back({std::stoi((*match)[1]), std::stoul((*match)[2], nullptr, 16)});
    return launches;
}

class SaverUnderXScreenSaverOnMonitors : public testing::Test {
protected:
    // Runs after a skip or a failed assertion too. The daemon and the staged files are locals of
    // the test body, so they are gone before the screen is stopped.
    void TearDown() override { stopVirtualScreen(screen); }
    VirtualScreen screen;
};

TEST_F(SaverUnderXScreenSaverOnMonitors, RunsOneSaverPerMonitorInItsOwnWindowAndEndsBoth) {
    const std::string missing = missingMonitorDesktop(MAREVO_XORG, MAREVO_MONITORS_CONFIG);
    if (!missing.empty()) GTEST_SKIP() << "monitor desktop tests skipped: " << missing;
    for (const char* tool : {"xdotool", "setpriv", "dpkg-deb", "xscreensaver"})
        ASSERT_FALSE(findTool(tool).empty()) << tool << " is needed";
    StagedPackage package(MAREVO_DEB);
    ASSERT_TRUE(package.ready()) << "cannot unpack " << MAREVO_DEB;
    TemporaryFolder home(true);
    std::ifstream suppressions(MAREVO_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(
        home.write("leaks.txt", std::string{std::istreambuf_iterator<char>(suppressions), {}}));
    ASSERT_TRUE(home.write(".xscreensaver",
                           "timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\n"
                           "splash: False\ndpmsEnabled: False\nmode: one\nselected: 0\n"
                           "captureStderr: False\nprograms: \\\n  \"Marevo\" " +
                               package.path(hackPath) + " --root \\n\\\n\n"));
    startMonitorDesktop(screen, MAREVO_XORG, MAREVO_MONITORS_CONFIG,
                        testing::TempDir() + "marevo-xscreensaver-monitors-xorg.log");
    const std::vector<MonitorArea> monitors = activeMonitors(screen);
    ASSERT_EQ(monitors.size(), 2u);

    adoptOrphans();  // the daemon's launcher ends before the savers do
    const std::vector<std::string> environment = {"LSAN_OPTIONS=suppressions=" + home.path() +
                                                  "/leaks.txt"};
    Child daemon(asNobody(home.path(), {"xscreensaver", "-no-splash", "-verbose"}), screen.name,
                 environment);
    // The daemon answers once it is up: on Xorg, under a full parallel run
    // with the sanitizers, that once took more than 10 s.
    const auto started = Clock::now();
    while (runTool(asNobody(home.path(), {"xscreensaver-command", "-activate"}), screen.name) !=
           0) {
        ASSERT_LT(Clock::now() - started, milliseconds(30000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(100));
    }
    const auto activated = Clock::now();
    std::vector<Launch> launches;
    while ((launches = launchesIn(daemon.errorOutput())).size() < 2) {
        ASSERT_LT(Clock::now() - activated, milliseconds(5000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_EQ(launches.size(), 2u) << daemon.errorOutput();
    EXPECT_NE(launches[0].pid, launches[1].pid);
    EXPECT_NE(launches[0].window, launches[1].window) << "each saver has a window of its own";
    for (const Launch& launch : launches) {
        // The environment is the saver's once it has started, not between
        // the daemon's fork and exec.
        std::string window;
        while ((window = environmentOf(launch.pid, "XSCREENSAVER_WINDOW")).empty()) {
            ASSERT_LT(Clock::now() - activated, milliseconds(5000)) << "no XSCREENSAVER_WINDOW";
            std::this_thread::sleep_for(milliseconds(5));
        }
        EXPECT_EQ(std::stoul(window, nullptr, 16), launch.window)
            << "it was handed its monitor's window";
    }

    std::this_thread::sleep_until(activated + milliseconds(1500));
    const RgbImage first = captureScreen(screen);
    std::this_thread::sleep_for(milliseconds(500));
    const RgbImage second = captureScreen(screen);
    writePng(second, testing::TempDir() + "marevo-xscreensaver-monitors.png");
    const std::set<std::uint32_t> palette = convertedPaletteColours(MAREVO_IMAGE_FILE);
    for (const MonitorArea& monitor : monitors) {
        SCOPED_TRACE(monitor.output);
        const FittedFrame frame = examineFittedFrame(second, monitor.x, monitor.y, monitor.width,
                                                     monitor.height, palette);
        EXPECT_EQ(frame.litBarPixels, 0) << "the bars are black";
        EXPECT_EQ(frame.pixelsOutsidePalette, 0) << "every colour is one of the palette's";
        EXPECT_GT(frame.distinctColours, 60u) << "a lit relief, not a flat frame";
        EXPECT_GT(frame.litFramePixels, frame.framePixels / 10) << "the light spot shows";
        EXPECT_GT(
            differingPixels(first, second, monitor.x, monitor.y, monitor.width, monitor.height),
            10000)
            << "it moves";
    }

    // A key unblanks: the daemon sends each saver SIGTERM.
    ASSERT_EQ(runTool({findTool("xdotool"), "key", "space"}, screen.name), 0);
    for (const Launch& launch : launches)
        EXPECT_EQ(waitForDescendant(launch.pid, milliseconds(1000)), 128 + SIGTERM);
    const std::string log = daemon.errorOutput();
    EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("marevo:"), std::string::npos) << log;
}

}  // namespace
}  // namespace desktop_test
