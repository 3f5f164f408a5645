// marevo-idle on a headless sway of its own (org_kde_kwin_idle, the only
// idle protocol sway 1.7 offers), without a session bus: the saver starts
// after the timeout and shows its frame, a key ends it with 0 and the next
// idle period starts it again; a window holding an idle inhibitor keeps it
// away for several timeouts, and once that window goes it starts; SIGTERM
// ends both; the compositor going away ends marevo-idle with 2.
#include "tests/idle/idle_session.h"
#include "tests/support/wayland/virtual_input.h"
#include "tests/support/wayland/wayland_desktop.h"
#include "tests/wayland/wayland_saver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace idle_test;

constexpr std::uint32_t spaceKey = 57;  // evdev
constexpr auto idleTimeout = 1s;        // marevo-idle --timeout 1
constexpr auto saverLimit = 10s;        // the timeout and a loaded machine's slack

class IdleOnSway : public testing::Test {
protected:
    void SetUp() override {
        const std::string missing = missingCompositor(Compositor::sway);
        if (!missing.empty()) GTEST_SKIP() << "sway tests skipped: " << missing;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDir = std::string(MAREVO_IDLE_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        startWaylandDesktop(desktop, Compositor::sway, {}, logDir);
        palette = wayland_test::saverPalette();
        // Held from before marevo-idle starts, so its keys reach the saver.
        keyboard = std::make_unique<VirtualKeyboard>(socketPath(desktop));
        ASSERT_TRUE(keyboard->ready()) << "no virtual keyboard";
    }

    void TearDown() override {
        keyboard.reset();
        stopProcess(idle, 2s);
        stopWaylandDesktop(desktop);
    }

    void startWatching() {
        IdleSetup setup;
        setup.arguments = {"--timeout", "1", "--saver", MAREVO_PROGRAM};
        setup.environment = clientEnvironment(desktop);
        setup.unset = {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
        setup.log = logDir + "/marevo-idle.log";
        idle = startIdle(setup);
        watchedFrom = Clock::now();
    }

    // Waits for the saver and for its frame on the output; the time from the
    // idle moment (idleFrom + the timeout) to that frame.
    int saverWithFrame(Clock::time_point idleFrom, int before = -1) {
        const int saver = waitForSaver(idle, saverLimit, before);
        if (saver < 0) return -1;
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            const auto views = wayland_test::examineOutputs(desktop, palette);
            if (!views.empty() && views[0].distinctColours >= 32) break;
        }
        const auto frame = Clock::now();
        const auto views = wayland_test::examineOutputs(desktop, palette, logDir);
        EXPECT_FALSE(views.empty());
        if (!views.empty()) {
            EXPECT_GT(views[0].distinctColours, 60) << "the lit relief shows; see " << logDir;
            EXPECT_EQ(views[0].foreignPixels, 0) << "every colour is one of the palette's";
        }
        report("idle to first frame seen",
               std::chrono::duration<double, std::milli>(frame - idleFrom - idleTimeout).count(),
               "ms");
        return saver;
    }

    WaylandDesktop desktop;
    ChildProcess idle;
    std::unique_ptr<VirtualKeyboard> keyboard;
    std::set<std::uint32_t> palette;
    std::string logDir;
    Clock::time_point watchedFrom;
};

TEST_F(IdleOnSway, StartsAfterTheTimeoutAKeyEndsItWithZeroAndTheNextIdlePeriodStartsItAgain) {
    startWatching();
    const int first = saverWithFrame(watchedFrom);
    ASSERT_GT(first, 0) << "no saver after the timeout; see " << logDir;
    const auto pressed = Clock::now();
    ASSERT_TRUE(keyboard->tap(spaceKey));
    ASSERT_TRUE(endedWithin(first, 1s)) << "a key did not end the saver";
    const int second = saverWithFrame(pressed, first);
    ASSERT_GT(second, 0) << "no saver after the next idle period; see " << logDir;
    ASSERT_TRUE(keyboard->tap(spaceKey));
    ASSERT_TRUE(endedWithin(second, 1s));
    EXPECT_TRUE(isRunning(idle)) << "marevo-idle goes on watching";
    EXPECT_TRUE(saverReports(logDir + "/marevo-idle.log").empty())
        << "both ended with 0: " << fileText(logDir + "/marevo-idle.log");
}

TEST_F(IdleOnSway, AWindowHoldingAnIdleInhibitorKeepsItAwayUntilItGoes) {
    Holder video({}, "wayland-inhibit", clientEnvironment(desktop), logDir + "/client.err");
    ASSERT_TRUE(video.ready()) << fileText(logDir + "/client.err");
    startWatching();
    EXPECT_TRUE(noSaverFor(idle, 4 * idleTimeout)) << "the saver came over the inhibiting window";
    const auto gone = Clock::now();
    video.end();
    const int saver = waitForSaver(idle, saverLimit);
    ASSERT_GT(saver, 0) << "no saver after the inhibitor went; see " << logDir;
    EXPECT_GE(Clock::now() - gone, idleTimeout - 100ms) << "a whole timeout after the window went";
}

TEST_F(IdleOnSway, SigtermEndsItAndItsSaverWithinASecond) {
    startWatching();
    const int saver = waitForSaver(idle, saverLimit);
    ASSERT_GT(saver, 0);
    const auto sent = Clock::now();
    kill(idle.pid, SIGTERM);
    const auto status = waitForExit(idle, 1s);
    ASSERT_TRUE(status.has_value()) << "marevo-idle outlived SIGTERM by a second";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(
        endedWithin(saver, std::chrono::duration_cast<milliseconds>(1s - (Clock::now() - sent))))
        << "the saver outlived it";
}

TEST_F(IdleOnSway, TheCompositorGoingAwayEndsItWithTwoAndOneLineLeavingNoSaver) {
    startWatching();
    const int saver = waitForSaver(idle, saverLimit);
    ASSERT_GT(saver, 0);
    kill(compositorPid(desktop), SIGKILL);
    const auto status = waitForExit(idle, 3s);
    ASSERT_TRUE(status.has_value()) << "marevo-idle did not notice the compositor go";
    EXPECT_EQ(*status, 2);
    EXPECT_TRUE(endedWithin(saver, 2s));
    EXPECT_NE(fileText(logDir + "/marevo-idle.log").find("lost the connection to Wayland display"),
              std::string::npos)
        << fileText(logDir + "/marevo-idle.log");
}

}  // namespace
