// marevo-idle on GNOME's compositor and KDE's, each headless under a session
// bus of its own (dbus-run-session) as the user nobody. mutter offers no
// idle protocol: marevo-idle follows its idle monitor on the bus
// (org.gnome.Mutter.IdleMonitor), serves org.freedesktop.ScreenSaver there
// (nobody else does in a bare mutter), asks GNOME's session manager (one of
// the test's own) whether idle is inhibited, and a key through mutter's
// remote desktop service ends the saver. kwin offers ext-idle-notify-v1, and
// honours a window's idle inhibitor. What shows that the saver runs is its
// protocol log: frames handed over.
#include "tests/idle/idle_session.h"
#include "tests/support/wayland/mutter_input.h"
#include "tests/support/wayland/wayland_desktop.h"
#include "tests/wayland/wayland_saver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace idle_test;

constexpr auto idleTimeout = 1s;
constexpr auto saverLimit = 15s;
constexpr std::uint32_t spaceKey = 57;

class IdleOnOtherCompositors : public testing::Test {
protected:
    void startDesktop(Compositor kind) {
        const std::string missing = missingCompositor(kind);
        if (!missing.empty()) GTEST_SKIP() << missing;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDir = std::string(MAREVO_IDLE_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        startWaylandDesktop(desktop, kind, {}, logDir);
        bus = environmentOf(compositorPid(desktop), "DBUS_SESSION_BUS_ADDRESS");
    }

    void TearDown() override {
        input.reset();
        stopProcess(idle, 2s);
        stopWaylandDesktop(desktop);
    }

    // Its environment: the desktop's, the bus where asked, and the
    // protocol log for the saver it starts (marevo-idle's own lines of it
    // hold no frames).
    std::vector<std::string> environment(bool withBus) const {
        std::vector<std::string> entries = clientEnvironment(desktop);
        entries.push_back("WAYLAND_DEBUG=client");
        if (withBus) entries.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        return entries;
    }

    // As nobody where it uses the desktop's bus (only its user may).
    // arguments: before --saver; extra: more of its environment.
    void startWatching(bool withBus, std::vector<std::string> arguments = {"--timeout", "1"},
                       const std::vector<std::string>& extra = {}) {
        IdleSetup setup;
        std::string saver = MAREVO_PROGRAM;
        if (withBus) {
            setup.prefix = {programPath("setpriv"), "--reuid=nobody", "--regid=nogroup",
                            "--clear-groups"};
            // From copies nobody can run, wherever the build tree lies.
            setup.program = copyForCompositorUser(desktop, MAREVO_IDLE_PROGRAM);
            saver = copyForCompositorUser(desktop, MAREVO_PROGRAM);
            ASSERT_FALSE(setup.program.empty() || saver.empty())
                << "no copies in " << desktop.folder;
        }
        arguments.insert(arguments.end(), {"--saver", saver});
        setup.arguments = arguments;
        setup.environment = environment(withBus);
        setup.environment.insert(setup.environment.end(), extra.begin(), extra.end());
        setup.unset = {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
        setup.log = log();
        idle = startIdle(setup);
        watchedFrom = Clock::now();
    }

    std::string log() const { return logDir + "/marevo-idle.log"; }

    // The saver's frames: more handed over than before.
    bool framesAfter(int commits, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (wayland_test::requestsIn(log()).commits > commits + 2) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    int saverWithFrames(Clock::time_point idleFrom, int before = -1) {
        const int commits = wayland_test::requestsIn(log()).commits;
        const int saver = waitForSaver(idle, saverLimit, before);
        if (saver < 0) return -1;
        EXPECT_TRUE(framesAfter(commits, 10s)) << "the saver hands over no frames; see " << logDir;
        report("idle to third frame handed over",
               std::chrono::duration<double, std::milli>(Clock::now() - idleFrom - idleTimeout)
                   .count(),
               "ms");
        return saver;
    }

    WaylandDesktop desktop;
    std::string bus, logDir;
    ChildProcess idle;
    std::unique_ptr<MutterInput> input;
    Clock::time_point watchedFrom;
};

TEST_F(IdleOnOtherCompositors,
       MutterItsIdleMonitorStartsItAKeyThroughRemoteDesktopEndsItAndItComesAgain) {
    startDesktop(Compositor::mutter);
    if (std::string(MAREVO_MUTTER_INPUT).empty()) GTEST_SKIP() << "built without gio";
    ASSERT_FALSE(bus.empty()) << "mutter's session bus not found";
    input = std::make_unique<MutterInput>(desktop, MAREVO_MUTTER_INPUT, logDir + "/input.err");
    ASSERT_TRUE(input->ready()) << "no input through the remote desktop service";
    startWatching(true);
    const int first = saverWithFrames(watchedFrom);
    ASSERT_GT(first, 0) << "no saver after the timeout; see " << logDir;
    const auto pressed = Clock::now();
    ASSERT_TRUE(input->tap(spaceKey));
    ASSERT_TRUE(endedWithin(first, 1s)) << "the key did not end the saver";
    const int second = saverWithFrames(pressed, first);
    ASSERT_GT(second, 0) << "no saver after the next idle period; see " << logDir;
    EXPECT_GE(Clock::now() - pressed, idleTimeout - 100ms);
    EXPECT_TRUE(saverReports(log()).empty()) << "the saver ended with 0";
    std::vector<std::string> status = {programPath("setpriv"),
                                       "--reuid=nobody",
                                       "--regid=nogroup",
                                       "--clear-groups",
                                       copyForCompositorUser(desktop, MAREVO_IDLE_PROGRAM),
                                       "status"};
    const std::string said = logDir + "/status.out";
    ASSERT_EQ(runProcess(status, environment(true), said, 10s), 0);
    EXPECT_NE(fileText(said).find("idle source: org.gnome.Mutter.IdleMonitor on the session bus"),
              std::string::npos)
        << fileText(said);
}

TEST_F(IdleOnOtherCompositors, MutterAClientHoldingTheBusInhibitionKeepsItAwayUntilItEnds) {
    startDesktop(Compositor::mutter);
    ASSERT_FALSE(bus.empty()) << "mutter's session bus not found";
    startWatching(true);
    // marevo-idle serves org.freedesktop.ScreenSaver here: the client's
    // call waits for it. A saver that came first is not what is tested.
    std::unique_ptr<Holder> video;
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline && !(video && video->ready())) {
        video = std::make_unique<Holder>(
            std::vector<std::string>{programPath("setpriv"), "--reuid=nobody", "--regid=nogroup",
                                     "--clear-groups"},
            "dbus-inhibit", std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + bus},
            logDir + "/client.err");
    }
    ASSERT_TRUE(video && video->ready()) << fileText(logDir + "/client.err");
    if (const int early = descendantNamed(idle.pid, "marevo"); early > 0) {
        input = std::make_unique<MutterInput>(desktop, MAREVO_MUTTER_INPUT, logDir + "/input.err");
        ASSERT_TRUE(input->ready() && input->tap(spaceKey));
        ASSERT_TRUE(endedWithin(early, 1s));
    }
    EXPECT_TRUE(noSaverFor(idle, 4 * idleTimeout)) << "the saver came while inhibited";
    const auto released = Clock::now();
    video->end();
    EXPECT_GT(waitForSaver(idle, saverLimit), 0) << "no saver after the client ended";
    EXPECT_GE(Clock::now() - released, idleTimeout - 100ms);
}

TEST_F(IdleOnOtherCompositors,
       MutterGnomesSessionManagerHoldingIdleKeepsItAwayUntilItsInhibitorGoes) {
    startDesktop(Compositor::mutter);
    ASSERT_FALSE(bus.empty()) << "mutter's session bus not found";
    // GNOME's session manager, as GNOME Shell's players ask it to inhibit idle.
    Holder session({programPath("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups"},
                   "gnome-session", {"DBUS_SESSION_BUS_ADDRESS=" + bus}, logDir + "/session.err");
    ASSERT_TRUE(session.ready()) << fileText(logDir + "/session.err");
    startWatching(true);
    EXPECT_TRUE(noSaverFor(idle, 4 * idleTimeout)) << "the saver came while GNOME inhibited idle";
    const auto released = Clock::now();
    ASSERT_TRUE(session.release());
    EXPECT_GT(waitForSaver(idle, saverLimit), 0) << "no saver after the inhibitor went";
    EXPECT_GE(Clock::now() - released, idleTimeout - 100ms) << "a whole timeout after it went";
}

TEST_F(IdleOnOtherCompositors, MutterWithoutATimeoutItComesATenthBeforeGnomesScreenBlank) {
    startDesktop(Compositor::mutter);
    ASSERT_FALSE(bus.empty()) << "mutter's session bus not found";
    if (programPath("gsettings").empty()) GTEST_SKIP() << "gsettings is not installed";
    // GNOME's blank after 2 s, set as the user sets it (dconf, on the desktop's bus).
    const std::vector<std::string> user = {"HOME=" + desktop.folder + "/home",
                                           "XDG_RUNTIME_DIR=" + desktop.runtimeDir,
                                           "DBUS_SESSION_BUS_ADDRESS=" + bus};
    ASSERT_EQ(runProcess(
                  {programPath("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                   programPath("gsettings"), "set", "org.gnome.desktop.session", "idle-delay", "2"},
                  user, logDir + "/gsettings.out", 20s),
              0)
        << fileText(logDir + "/gsettings.out");
    startWatching(true, {}, user);
    // 2 s less at least 5: the shortest timeout, 1 s (else 300 s: no saver here).
    const int saver = waitForSaver(idle, saverLimit);
    ASSERT_GT(saver, 0) << "no saver a tenth before GNOME's blank: " << fileText(log());
    // Mutter's idle time runs from its own start, before the watcher's
    // (892 ms after the watcher's start was seen): the 1 s, not 300 s, nor
    // at once.
    EXPECT_GE(Clock::now() - watchedFrom, idleTimeout / 2);
}

TEST_F(IdleOnOtherCompositors, KwinItsIdleProtocolStartsIt) {
    startDesktop(Compositor::kwin);
    startWatching(false);
    const int saver = saverWithFrames(watchedFrom);
    ASSERT_GT(saver, 0) << "no saver after the timeout; see " << logDir;
    EXPECT_NE(fileText(log()).find("ext_idle_notification_v1"), std::string::npos)
        << "through ext-idle-notify-v1";
}

TEST_F(IdleOnOtherCompositors, KwinAWindowHoldingAnIdleInhibitorKeepsItAwayUntilItGoes) {
    startDesktop(Compositor::kwin);
    Holder video({}, "wayland-inhibit", clientEnvironment(desktop), logDir + "/client.err");
    ASSERT_TRUE(video.ready()) << fileText(logDir + "/client.err");
    startWatching(false);
    EXPECT_TRUE(noSaverFor(idle, 4 * idleTimeout)) << "the saver came over the inhibiting window";
    const auto gone = Clock::now();
    video.end();
    EXPECT_GT(waitForSaver(idle, saverLimit), 0) << "no saver after the window went";
    EXPECT_GE(Clock::now() - gone, idleTimeout - 100ms);
}

}  // namespace
