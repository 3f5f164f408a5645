// The saver picked where users pick a screen saver: MATE's saver, from the
// package's theme entry, and XScreenSaver, once marevo-xscreensaver has
// listed it, on a new account and on one whose "selected:" saver must stay
// the same. The daemons run as the user nobody, each on its own Xvfb.
#include "daemon_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace desktop_test {
namespace {

const std::string listCommandPath = "/usr/bin/marevo-xscreensaver";
const std::string themeEntryPath = "/usr/share/applications/screensavers/marevo.desktop";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SaverPickedInDaemons : public SaverUnderDaemons {
protected:
    std::string settingsFile() const { return home->path() + "/.xscreensaver"; }

    // marevo-xscreensaver as the user: its exit code, and what it said.
    int listCommand(const std::string& action, std::string& said) {
        Child command(asNobody(home->path(), {"sh", "-c", "sh \"$0\" \"$1\" >&2",
                                              package->path(listCommandPath), action}),
                      "", {});
        const int code = command.waitForExit(milliseconds(10000)).value_or(-1);
        said = command.errorOutput();
        return code;
    }

    // The daemon as the user, finding the package's hacks on its PATH. It
    // puts its own hack folder first: where the package is installed on this
    // machine too, the staged hack goes over the installed one, for the
    // daemon alone, in mounts of its own (the daemon needs the rest of that
    // folder), so that the test runs what it built.
    std::unique_ptr<Child> startXScreenSaver() {
        const char* path = std::getenv("PATH");
        std::vector<std::string> command =
            asNobody(home->path(), {"PATH=" + package->path("/usr/libexec/xscreensaver") + ":" +
                                        (path ? path : ""),
                                    "xscreensaver", "-no-splash", "-verbose"});
        if (std::filesystem::exists(hackPath)) {
            if (!privateMountsWork()) return nullptr;
            std::vector<std::string> mounted{findTool("unshare"),
                                             "--mount",
                                             "--propagation",
                                             "private",
                                             "sh",
                                             "-c",
                                             "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"",
                                             package->path(hackPath),
                                             hackPath};
            command.insert(command.begin(), mounted.begin(), mounted.end());
        }
        return std::make_unique<Child>(command, screen->display(), environment());
    }

    // xscreensaver-command as the user, again until the daemon is up.
    void tellXScreenSaver(const std::vector<std::string>& arguments, Child& daemon) {
        std::vector<std::string> command{"xscreensaver-command"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto started = Clock::now();
        while (runTool(asNobody(home->path(), command), screen->display()) != 0) {
            ASSERT_LT(Clock::now() - started, milliseconds(10000)) << daemon.errorOutput();
            std::this_thread::sleep_for(milliseconds(100));
        }
    }

    // The next launch of the hack after `earlier` of them.
    static std::optional<Launch> waitForLaunch(Child& daemon, const std::string& hack,
                                               std::size_t earlier = 0) {
        const auto started = Clock::now();
        for (;;) {
            const std::vector<Launch> launches = launchesIn(daemon.errorOutput(), hack);
            if (launches.size() > earlier) return launches.back();
            if (Clock::now() - started > milliseconds(5000)) return std::nullopt;
            std::this_thread::sleep_for(milliseconds(20));
        }
    }

    // The launched saver draws, moving, on the whole screen, from the
    // package's program.
    void expectTheSaverRuns(const Launch& launch) {
        std::error_code error;
        const auto started = Clock::now();
        while (environmentOf(launch.pid, "XSCREENSAVER_WINDOW").empty() &&
               Clock::now() - started < milliseconds(5000))
            std::this_thread::sleep_for(milliseconds(5));
        // The same file, whatever path the daemon's mounts show it under.
        EXPECT_TRUE(std::filesystem::equivalent("/proc/" + std::to_string(launch.pid) + "/exe",
                                                package->path(hackPath), error))
            << std::filesystem::read_symlink("/proc/" + std::to_string(launch.pid) + "/exe", error)
            << " is not the package's " << package->path(hackPath);
        std::this_thread::sleep_until(started + milliseconds(1500));
        const RgbImage first = screenshot("picked-1");
        std::this_thread::sleep_for(milliseconds(500));
        const RgbImage second = screenshot("picked-2");
        expectEffect(second, 0, 0, screenWidth, screenHeight);
        EXPECT_GT(differingPixels(first, second, 0, 0, screenWidth, screenHeight), 10000)
            << "it moves";
    }

    // Settings a user has changed after the list was made: no fading, no
    // lock, no power saving, nothing on its own before a test asks.
    void addQuietSettings() {
        ASSERT_TRUE(home->write(".xscreensaver",
                                readFile(settingsFile()) +
                                    "timeout:\t0:30:00\nlock:\t\tFalse\nfade:\t\tFalse\n"
                                    "unfade:\t\tFalse\nsplash:\t\tFalse\ndpmsEnabled:\tFalse\n"
                                    "captureStderr:\tFalse\n"));
    }
};

TEST_F(SaverPickedInDaemons, OnANewAccountTheCommandListsItLastAndXScreenSaverRunsIt) {
    adoptOrphans();
    std::string said;
    ASSERT_EQ(listCommand("add", said), 0) << said;
    std::smatch number;
    ASSERT_TRUE(std::regex_search(said, number, std::regex(R"(program (\d+) of)"))) << said;
    addQuietSettings();

    std::unique_ptr<Child> daemon = startXScreenSaver();
    if (!daemon) GTEST_SKIP() << "the package is installed and no mount points of its own can be made";
    tellXScreenSaver({"-select", number[1]}, *daemon);
    const std::optional<Launch> launch = waitForLaunch(*daemon, "marevo");
    ASSERT_TRUE(launch.has_value()) << daemon->errorOutput();
    expectTheSaverRuns(*launch);

    // A key ends it: the daemon sends SIGTERM.
    xdotool({"key", "space"});
    EXPECT_EQ(waitForDescendant(launch->pid, milliseconds(1000)), 128 + SIGTERM);
}

TEST_F(SaverPickedInDaemons, TheSelectedSaverStaysTheSameAndRemoveGivesTheFileBack) {
    adoptOrphans();
    // As the settings dialog writes it, in "Only One Screen Saver" mode.
    const std::string before =
        "# XScreenSaver Preferences File\n"
        "timeout:\t0:30:00\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
        "splash:\t\tFalse\ndpmsEnabled:\tFalse\ncaptureStderr:\tFalse\n"
        "mode:\t\tone\nselected:\t1\n\n"
        "programs:\t\t\t\t\t\t\t\t      \\\n"
        "\t\t\t\tdeco --root\t\t\t\t    \\n\\\n"
        "\t\t\t\tpopsquares --root\t\t\t    \\n\\\n"
        "-\t\t\t\tswirl --root\t\t\t\t    \\n\n\n"
        "pointerHysteresis:\t10\n";
    ASSERT_TRUE(home->write(".xscreensaver", before));
    std::string said;
    ASSERT_EQ(listCommand("add", said), 0) << said;
    EXPECT_NE(said.find("program 4 of"), std::string::npos) << said;

    std::unique_ptr<Child> daemon = startXScreenSaver();
    if (!daemon) GTEST_SKIP() << "the package is installed and no mount points of its own can be made";
    tellXScreenSaver({"-activate"}, *daemon);
    EXPECT_TRUE(waitForLaunch(*daemon, "popsquares").has_value())
        << "selected: 1 no longer runs popsquares\n"
        << daemon->errorOutput();
    tellXScreenSaver({"-select", "4"}, *daemon);
    const std::optional<Launch> launch = waitForLaunch(*daemon, "marevo");
    ASSERT_TRUE(launch.has_value()) << daemon->errorOutput();
    expectTheSaverRuns(*launch);

    // The next hack: the daemon ends this one with SIGTERM, and hears that
    // it ended as asked.
    tellXScreenSaver({"-select", "2"}, *daemon);
    const std::regex ended("child pid " + std::to_string(launch->pid) +
                           R"( \(marevo\) exited ([^\n]*))");
    std::smatch how;
    const auto switched = Clock::now();
    std::string log;
    while (!std::regex_search(log = daemon->errorOutput(), how, ended)) {
        ASSERT_LT(Clock::now() - switched, milliseconds(5000)) << log;
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(how[1].str(), "normally with SIGTERM") << "the daemon's log: " << how[0];

    ASSERT_EQ(listCommand("remove", said), 0) << said;
    EXPECT_EQ(readFile(settingsFile()), before);
}

// MATE's saver finds its themes through desktop entries in
// applications/screensavers/ of the data folders, and runs only programs
// from the hack folders it knows: the package's hack folder goes over
// /usr/libexec/xscreensaver for the daemon alone, in mounts of its own.
TEST_F(SaverPickedInDaemons, MateScreensaverRunsItFromItsThemeEntryInTheDaemonsWindow) {
    for (const char* tool : {"mate-screensaver", "mate-screensaver-command", "dbus-run-session",
                             "gsettings", "unshare"})
        ASSERT_FALSE(findTool(tool).empty()) << tool << " is needed";
    if (!privateMountsWork()) GTEST_SKIP() << "no mount points of its own can be made here";
    const std::string entry = readFile(package->path(themeEntryPath));
    ASSERT_NE(entry.find("\nExec=" + hackPath + " --root\n"), std::string::npos) << entry;
    adoptOrphans();

    const std::string settings =
        "gsettings set org.mate.screensaver mode single && "
        "gsettings set org.mate.screensaver themes \"['screensavers-marevo']\" && "
        "gsettings set org.mate.screensaver lock-enabled false && exec mate-screensaver "
        "--no-daemon";
    std::vector<std::string> command{findTool("unshare"),
                                     "--mount",
                                     "--propagation",
                                     "private",
                                     "sh",
                                     "-c",
                                     "mount --bind \"$0\" /usr/libexec/xscreensaver && exec \"$@\"",
                                     package->path("/usr/libexec/xscreensaver")};
    const std::vector<std::string> session =
        asNobody(home->path(), {"XDG_DATA_DIRS=" + package->path("/usr/share") + ":/usr/share",
                                "dbus-run-session", "--", "sh", "-c", settings});
    command.insert(command.end(), session.begin(), session.end());
    Child daemon(command, screen->display(), environment());

    // mate-screensaver-command reaches the daemon on its session bus.
    const auto started = Clock::now();
    int daemonPid = 0;
    while ((daemonPid = findProcess("mate-screensaver", "HOME=" + home->path())) == 0) {
        ASSERT_LT(Clock::now() - started, milliseconds(10000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(20));
    }
    const std::string bus = environmentOf(daemonPid, "DBUS_SESSION_BUS_ADDRESS");
    const auto tellMate = [&](const std::string& request) {
        return runTool(asNobody(home->path(), {"DBUS_SESSION_BUS_ADDRESS=" + bus,
                                               "mate-screensaver-command", request}),
                       screen->display());
    };
    while (tellMate("--query") != 0) {
        ASSERT_LT(Clock::now() - started, milliseconds(10000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_EQ(tellMate("--activate"), 0);

    int saver = 0;
    const auto activated = Clock::now();
    while ((saver = findProcess(hackPath, "HOME=" + home->path())) == 0) {
        ASSERT_LT(Clock::now() - activated, milliseconds(5000)) << daemon.errorOutput();
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_FALSE(environmentOf(saver, "XSCREENSAVER_WINDOW").empty());
    std::this_thread::sleep_until(activated + milliseconds(2000));
    const RgbImage first = screenshot("mate-1");
    std::this_thread::sleep_for(milliseconds(500));
    const RgbImage second = screenshot("mate-2");
    expectEffect(second, 0, 0, screenWidth, screenHeight);
    EXPECT_GT(differingPixels(first, second, 0, 0, screenWidth, screenHeight), 10000) << "it moves";
    for (std::string windowClass : topLevelClasses(screen->display())) {
        for (char& c : windowClass)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(windowClass.find("marevo"), std::string::npos) << "a window of its own";
    }

    ASSERT_EQ(tellMate("--deactivate"), 0);
    EXPECT_TRUE(goneWithin(saver, milliseconds(1000))) << "the daemon could not end it";
    kill(daemonPid, SIGTERM);
    EXPECT_TRUE(daemon.waitForExit(milliseconds(5000)).has_value());
}

}  // namespace
}  // namespace desktop_test
