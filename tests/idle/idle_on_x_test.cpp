// marevo-idle on a plain X session: Xvfb without a window manager, with a
// session bus of its own, where nobody else serves org.freedesktop.ScreenSaver
// (marevo-idle does). The X server's own screen-saver timer says when the
// session is idle: an xdotool key ends the saver and the next idle period
// starts it again; a client that suspends the X screen saver keeps it
// away, and so does one that holds org.freedesktop.ScreenSaver.Inhibit,
// until it calls UnInhibit or ends, and one that calls SimulateUserActivity
// puts it off by a whole timeout; the server's timeout is the session's
// again after marevo-idle ends; a second one for the session says so and
// ends; a running XScreenSaver, mate-screensaver, light-locker or
// xfce4-screensaver makes it step aside;
// a saver that cannot start or fails is reported and watching goes on; the
// X server going away ends it with 2.
#include "tests/idle/idle_session.h"
#include "tests/support/frame_view.h"
#include "tests/support/nobody.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/wayland/wayland_desktop.h"
#include "tests/wayland/wayland_saver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace idle_test;

constexpr auto idleTimeout = 1s;
constexpr auto saverLimit = 10s;

// A session bus for the test alone (dbus-daemon --session), stopped with it.
class SessionBusDaemon {
public:
    explicit SessionBusDaemon(const std::string& log) {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) return;
        ProcessSetup setup;
        setup.outputTo = output[1];
        setup.errorFile = log;
        daemon_ = startProcess(
            {programPath("dbus-daemon"), "--session", "--nofork", "--print-address=1"}, setup);
        close(output[1]);
        const auto deadline = Clock::now() + 10s;
        for (char c = 0; Clock::now() < deadline;) {
            pollfd look{output[0], POLLIN, 0};
            if (poll(&look, 1, 100) <= 0) continue;
            if (read(output[0], &c, 1) != 1 || c == '\n') break;
            address_ += c;
        }
        close(output[0]);
    }
    ~SessionBusDaemon() { stopProcess(daemon_, 2s); }
    const std::string& address() const { return address_; }

private:
    ChildProcess daemon_;
    std::string address_;
};

class IdleOnX : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon"})
            if (programPath(tool).empty()) GTEST_SKIP() << tool << " is not installed";
        // Each case its own folder (the cases of a table run side by side).
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        logDir = std::string(MAREVO_IDLE_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        startVirtualScreen(screen, 1024, 768, programPath("Xvfb"), logDir + "/xvfb.log");
        bus = std::make_unique<SessionBusDaemon>(logDir + "/dbus.log");
        ASSERT_FALSE(bus->address().empty())
            << "no session bus: " << fileText(logDir + "/dbus.log");
        runtime = logDir + "/runtime";
        std::filesystem::create_directories(runtime);
    }

    void TearDown() override {
        stopProcess(idle, 2s);
        bus.reset();
        stopVirtualScreen(screen);
    }

    std::vector<std::string> environment(bool withBus = true) const {
        std::vector<std::string> entries = {"DISPLAY=" + screen.name, "XDG_RUNTIME_DIR=" + runtime};
        if (withBus) entries.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());
        return entries;
    }

    void startWatching(const std::string& saver = MAREVO_PROGRAM, bool withBus = true,
                       std::chrono::seconds timeout = idleTimeout) {
        IdleSetup setup;
        setup.arguments = {"--timeout", std::to_string(timeout.count()), "--saver", saver};
        setup.environment = environment(withBus);
        setup.unset = {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
        setup.log = log();
        idle = startIdle(setup);
        watchedFrom = Clock::now();
    }

    std::string log() const { return logDir + "/marevo-idle.log"; }

    // The server's screen-saver timeout, as a new client sees it.
    int serverTimeout() const { return screenSaverTimeout(screen.name); }

    bool tool(const std::vector<std::string>& command, std::string* output = nullptr,
              bool withBus = true) {
        const std::string file = logDir + "/tool.out";
        std::filesystem::remove(file);
        const auto status = runProcess(command, environment(withBus), file, 10s);
        if (output) *output = fileText(file);
        return status && *status == 0;
    }

    // Until marevo-idle has taken org.freedesktop.ScreenSaver, a client's
    // call has nobody to go to.
    bool waitForTheService() {
        const auto deadline = Clock::now() + 10s;
        std::string said;
        while (Clock::now() < deadline) {
            if (tool({MAREVO_IDLE_PROGRAM, "status"}, &said) &&
                said.find("served by marevo-idle (pid") != std::string::npos)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // A saver that came before the test's own moment is ended by a key.
    void endAnEarlySaver() {
        if (const int early = descendantNamed(idle.pid, "marevo"); early > 0) {
            ASSERT_TRUE(tool({programPath("xdotool"), "key", "space"}));
            ASSERT_TRUE(endedWithin(early, 1s));
        }
    }

    // The saver's frame on the screen: the time from the idle moment to it.
    void expectFrame(Clock::time_point idleFrom) {
        static const std::set<std::uint32_t> palette = wayland_test::saverPalette();
        FrameView view;
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline &&
               (view = examineFrame(captureScreen(screen), palette, {})).distinctColours < 32) {
        }
        report("idle to first frame seen",
               std::chrono::duration<double, std::milli>(Clock::now() - idleFrom - idleTimeout)
                   .count(),
               "ms");
        writePng(captureScreen(screen), logDir + "/screen.png");
        EXPECT_GT(view.distinctColours, 60) << "the lit relief shows; see " << logDir;
        EXPECT_EQ(view.foreignPixels, 0);
    }

    VirtualScreen screen;
    std::unique_ptr<SessionBusDaemon> bus;
    ChildProcess idle;
    std::string logDir, runtime;
    Clock::time_point watchedFrom;
};

TEST_F(IdleOnX, StartsAfterTheTimeoutAKeyEndsItAndTheNextIdlePeriodStartsItAgain) {
    const int sessionTimeout = serverTimeout();
    startWatching();
    const int first = waitForSaver(idle, saverLimit);
    ASSERT_GT(first, 0) << "no saver after the timeout: " << fileText(log());
    expectFrame(watchedFrom);
    EXPECT_EQ(serverTimeout(), 1) << "the server's timer counts marevo-idle's timeout";

    // While it runs: GetActive says so, and status names the service.
    std::string said;
    ASSERT_TRUE(
        tool({programPath("gdbus"), "call", "--session", "--dest", "org.freedesktop.ScreenSaver",
              "--object-path", "/org/freedesktop/ScreenSaver", "--method",
              "org.freedesktop.ScreenSaver.GetActive"},
             &said));
    EXPECT_NE(said.find("true"), std::string::npos) << said;
    ASSERT_TRUE(tool({MAREVO_IDLE_PROGRAM, "status"}, &said));
    EXPECT_NE(said.find("idle source: the X server's screen saver (MIT-SCREEN-SAVER)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("served by marevo-idle (pid " + std::to_string(idle.pid) + ")"),
              std::string::npos)
        << said;
    // One watcher a session: a second one says so and ends with 0.
    ASSERT_TRUE(tool({MAREVO_IDLE_PROGRAM, "--timeout", "1"}, &said));
    EXPECT_EQ(said, "marevo-idle: already watching this session (pid " + std::to_string(idle.pid) +
                        ")\n");

    const auto pressed = Clock::now();
    ASSERT_TRUE(tool({programPath("xdotool"), "key", "space"}));
    ASSERT_TRUE(endedWithin(first, 1s)) << "xdotool's key did not end the saver";
    const int second = waitForSaver(idle, saverLimit, first);
    ASSERT_GT(second, 0) << "no saver after the next idle period";
    EXPECT_GE(Clock::now() - pressed, idleTimeout - 100ms);
    expectFrame(pressed);

    kill(idle.pid, SIGTERM);
    const auto status = waitForExit(idle, 1s);
    ASSERT_TRUE(status.has_value()) << "SIGTERM did not end it within a second";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(endedWithin(second, 1s));
    EXPECT_EQ(serverTimeout(), sessionTimeout) << "the session's own timeout is back";
    EXPECT_TRUE(saverReports(log()).empty()) << fileText(log());
}

TEST_F(IdleOnX, AClientThatSuspendsTheXScreenSaverKeepsItAwayUntilItEnds) {
    Holder video({}, "x-suspend", environment(), logDir + "/client.err");
    ASSERT_TRUE(video.ready()) << fileText(logDir + "/client.err");
    startWatching();
    EXPECT_TRUE(noSaverFor(idle, 4 * idleTimeout))
        << "the saver came while the X saver was suspended";
    video.end();
    EXPECT_GT(waitForSaver(idle, saverLimit), 0) << "no saver after the client ended";
}

// The inhibition held through the session bus ends by UnInhibit, or by the
// client's end (its connection goes).
class IdleOnXInhibitedOnTheBus : public IdleOnX, public testing::WithParamInterface<bool> {};

TEST_P(IdleOnXInhibitedOnTheBus, KeepsItAwayUntilTheInhibitionEnds) {
    const bool byUnInhibit = GetParam();
    startWatching();
    ASSERT_TRUE(waitForTheService()) << fileText(log());
    // Sanity: without the client the saver would come at once.
    Holder video({}, "dbus-inhibit", environment(), logDir + "/client.err");
    ASSERT_TRUE(video.ready()) << fileText(logDir + "/client.err");
    endAnEarlySaver();
    EXPECT_TRUE(noSaverFor(idle, 4 * idleTimeout)) << "the saver came while inhibited";
    const auto released = Clock::now();
    if (byUnInhibit)
        ASSERT_TRUE(video.release());
    else
        video.end();
    EXPECT_GT(waitForSaver(idle, saverLimit), 0) << "no saver after the inhibition ended";
    EXPECT_GE(Clock::now() - released, idleTimeout - 100ms) << "a whole timeout after it ended";
}

INSTANTIATE_TEST_SUITE_P(EndedBy, IdleOnXInhibitedOnTheBus, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "UnInhibit" : "ItsEnd"; });

// A client's SimulateUserActivity halfway through the idle period (as a
// presentation program does) counts the whole timeout afresh from the call.
TEST_F(IdleOnX, SimulateUserActivityPostponesItByAWholeTimeout) {
    constexpr auto timeout = 2s;
    startWatching(MAREVO_PROGRAM, true, timeout);
    ASSERT_TRUE(waitForTheService()) << fileText(log());
    endAnEarlySaver();
    // The idle period from a key on.
    ASSERT_TRUE(tool({programPath("xdotool"), "key", "space"}));
    ASSERT_TRUE(noSaverFor(idle, timeout / 2)) << "the saver came within half a timeout";
    const auto called = Clock::now();
    ASSERT_TRUE(tool({programPath("gdbus"), "call", "--session", "--dest",
                      "org.freedesktop.ScreenSaver", "--object-path",
                      "/org/freedesktop/ScreenSaver", "--method",
                      "org.freedesktop.ScreenSaver.SimulateUserActivity"}));
    ASSERT_GT(waitForSaver(idle, saverLimit), 0) << "no saver after the call";
    EXPECT_GE(Clock::now() - called, timeout - 100ms) << "a whole timeout after the call";
}

// A saver that cannot be executed, and one that fails: each time one line,
// and marevo-idle goes on watching (without a session bus, which status says).
class IdleOnXWithAFailingSaver
    : public IdleOnX,
      public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(IdleOnXWithAFailingSaver, SaysSoInOneLineEachTimeAndGoesOn) {
    const auto [saver, said] = GetParam();
    startWatching(saver, false);
    const auto deadline = Clock::now() + saverLimit;
    while (Clock::now() < deadline && saverReports(log()).size() < 2)
        std::this_thread::sleep_for(20ms);
    const std::vector<std::string> reports = saverReports(log());
    ASSERT_GE(reports.size(), 2u) << fileText(log());
    EXPECT_EQ(reports[0], std::string("marevo-idle: ") + said) << fileText(log());
    EXPECT_TRUE(isRunning(idle)) << "marevo-idle goes on watching";
    std::string status;
    ASSERT_TRUE(tool({MAREVO_IDLE_PROGRAM, "status"}, &status, false));
    EXPECT_NE(status.find("inhibitions: no session bus"), std::string::npos) << status;
}

INSTANTIATE_TEST_SUITE_P(
    Savers, IdleOnXWithAFailingSaver,
    testing::Values(
        std::pair{"/nonexistent/marevo",
                  "cannot start the saver /nonexistent/marevo: No such file or directory"},
        std::pair{"/bin/false", "the saver /bin/false ended with status 1"}),
    [](const auto& info) { return info.index == 0 ? "Missing" : "Failing"; });

TEST_F(IdleOnX, TheXServerGoingAwayEndsItWithTwoAndOneLineLeavingNoSaver) {
    startWatching();
    const int saver = waitForSaver(idle, saverLimit);
    ASSERT_GT(saver, 0);
    closeConnection(screen.connection);
    kill(screen.server.pid, SIGKILL);
    const auto status = waitForExit(idle, 3s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 2);
    EXPECT_TRUE(endedWithin(saver, 2s));
    // (The saver says its own words on its way out.)
    std::vector<std::string> ours;
    std::istringstream lines(fileText(log()));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("marevo-idle:", 0) == 0) ours.push_back(line);
    EXPECT_EQ(ours, std::vector<std::string>{"marevo-idle: lost the connection to X display " +
                                             screen.name})
        << fileText(log());
}

// The saver daemons it steps aside for: XScreenSaver (found by its window's
// property; it refuses root), MATE's (by its name on the session bus),
// light-locker (by the name it takes, org.gnome.ScreenSaver, and its
// process) and xfce4-screensaver (by its name). light-locker runs for real
// with a system bus of the test's own, a stand-in for logind there (the one
// question it asks at its start) and LightDM's session variables; Debian 12
// has no xfce4-screensaver, so a stand-in owns its name on the test's bus.
struct OtherDaemon {
    const char* name;
    const char* program;  // empty: the test client's stand-in of that name
    std::vector<std::string> words;
    bool asNobody;
    bool onLogind;
    const char* said;
};

void PrintTo(const OtherDaemon& other, std::ostream* out) { *out << other.name; }

class IdleOnXBesideASaverDaemon : public IdleOnX,
                                  public testing::WithParamInterface<OtherDaemon> {};

TEST_P(IdleOnXBesideASaverDaemon, StepsAsideWithOneLine) {
    const OtherDaemon& other = GetParam();
    const std::string program = *other.program ? programPath(other.program) : "";
    if ((*other.program && program.empty()) || programPath("setpriv").empty())
        GTEST_SKIP() << other.program << " or setpriv is not installed";
    const std::string home = logDir + "/home";
    std::filesystem::create_directories(home);
    ASSERT_TRUE(giveToNobody(home));
    // Nothing else started on the test's bus for it: no gvfs (a FUSE mount in
    // its home), no accessibility bus, no dconf.
    std::vector<std::string> command = {programPath("env"), "HOME=" + home, "GIO_USE_VFS=local",
                                        "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"};
    std::unique_ptr<SessionBusDaemon> systemBus;
    std::unique_ptr<Holder> logind, standIn;
    if (other.onLogind) {
        systemBus = std::make_unique<SessionBusDaemon>(logDir + "/system-bus.log");
        ASSERT_FALSE(systemBus->address().empty()) << fileText(logDir + "/system-bus.log");
        const std::string system = "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus->address();
        logind = std::make_unique<Holder>(std::vector<std::string>{}, "logind",
                                          std::vector<std::string>{system}, logDir + "/logind.err");
        ASSERT_TRUE(logind->ready()) << fileText(logDir + "/logind.err");
        command.insert(command.end(), {system, "XDG_SESSION_ID=c1",
                                       "XDG_SESSION_PATH=/org/freedesktop/DisplayManager/Session0"});
    }
    command.push_back(program);
    command.insert(command.end(), other.words.begin(), other.words.end());
    if (other.asNobody)
        command.insert(command.begin(), {programPath("setpriv"), "--reuid=nobody",
                                         "--regid=nogroup", "--clear-groups"});
    ChildProcess daemon;
    if (*other.program) {
        daemon = startProcess(command, environment(), logDir + "/daemon.log");
    } else {
        standIn = std::make_unique<Holder>(std::vector<std::string>{}, other.name, environment(),
                                           logDir + "/daemon.log");
        ASSERT_TRUE(standIn->ready()) << fileText(logDir + "/daemon.log");
    }
    // The daemon is up once status sees it.
    const auto deadline = Clock::now() + 15s;
    std::string said;
    while (Clock::now() < deadline &&
           said.find(std::string(other.name) + " runs") == std::string::npos) {
        tool({MAREVO_IDLE_PROGRAM, "status"}, &said);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(said.find(std::string(other.name) + " runs"), std::string::npos)
        << said << fileText(logDir + "/daemon.log");
    startWatching();
    const auto status = waitForExit(idle, 5s);
    stopProcess(daemon, 2s);
    ASSERT_TRUE(status.has_value()) << "marevo-idle did not step aside";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(fileText(log()), std::string("marevo-idle: ") + other.said + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Daemons, IdleOnXBesideASaverDaemon,
    testing::Values(
        OtherDaemon{"XScreenSaver", "xscreensaver", {"-no-splash"}, true, false,
                    "XScreenSaver runs in this session, so it starts the saver: run "
                    "marevo-xscreensaver add, then pick Marevo in xscreensaver-settings"},
        OtherDaemon{"mate-screensaver", "mate-screensaver", {"--no-daemon"}, false, false,
                    "mate-screensaver runs in this session, so it starts the saver: pick Marevo "
                    "in mate-screensaver-preferences"},
        OtherDaemon{"light-locker", "light-locker", {}, false, true,
                    "light-locker runs in this session, and it locks the screen when the "
                    "session is idle: end it (light-locker-command --quit) to let marevo-idle "
                    "run, or use XScreenSaver"},
        OtherDaemon{"xfce4-screensaver", "", {}, false, false,
                    "xfce4-screensaver runs in this session, so it starts the saver: pick Marevo "
                    "in xfce4-screensaver-preferences"}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    });

}  // namespace
