// marevo-idle enable, disable and status as the package installs it
// (unpacked with dpkg-deb): enable links the package's user unit from the
// graphical session's wants (the timeout in a drop-in) and copies its
// autostart entry, both into the user's configuration folder; enable again
// without minutes keeps the desktop's delay; disable removes them; status
// tells each state. Where the package's files are missing (the build
// folder), enable says so and changes nothing. A command line it cannot
// mean, and a home it cannot write (a full disk, a read-only home or
// ~/.config, ~/.config/systemd/user a file or a dangling link), get one
// line and status 2, and leave the user's folder as it was.
#include "tests/idle/idle_session.h"
#include "tests/support/nobody.h"
#include "tests/support/wayland/wayland_desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace idle_test;

class IdleEnable : public testing::Test {
public:
    void SetUp() override {
        if (programPath("dpkg-deb").empty()) GTEST_SKIP() << "dpkg-deb is missing";
        char pattern[] = "/tmp/marevo-idle-enable-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        root = folder + "/root";
        home = folder + "/home";
        fs::create_directories(home);
        fs::create_directories(folder + "/runtime");
        ASSERT_EQ(runProcess({programPath("dpkg-deb"), "-x", MAREVO_DEB, root}, {}, "", 60s), 0)
            << "cannot unpack " << MAREVO_DEB;
    }
    void TearDown() override {
        for (auto mount = mounts.rbegin(); mount != mounts.rend(); ++mount)
            umount2(mount->c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    // Runs the command as the user would, in a session with no desktop and
    // no systemd manager; its exit status, what it said in said.
    int run(const std::string& program, const std::vector<std::string>& words,
            bool withHome = true) {
        std::vector<std::string> command = {program};
        command.insert(command.end(), words.begin(), words.end());
        const std::string out = folder + "/said";
        fs::remove(out);
        ProcessSetup setup;
        setup.environment = {"HOME=" + home, "XDG_RUNTIME_DIR=" + folder + "/runtime",
                             "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus"};
        setup.unset = {"XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"};
        if (!withHome) {
            setup.environment.erase(setup.environment.begin());
            setup.unset.push_back("HOME");
        }
        if (!withRuntime) {
            std::erase_if(setup.environment,
                          [](const std::string& entry) { return entry.starts_with("XDG_RUNTIME"); });
            setup.unset.push_back("XDG_RUNTIME_DIR");
        }
        setup.environment.insert(setup.environment.end(), extraEnvironment.begin(),
                                 extraEnvironment.end());
        setup.outputFile = out;
        ChildProcess child = startProcess(command, setup);
        const auto status = waitForExit(child, 20s);
        said = fileText(out);
        return status.value_or(-1);
    }
    int idle(const std::vector<std::string>& words) { return run(program(), words); }
    std::string program() const { return root + "/usr/bin/marevo-idle"; }

    std::string link() const {
        return home + "/.config/systemd/user/graphical-session.target.wants/marevo-idle.service";
    }
    std::string dropIn() const {
        return home + "/.config/systemd/user/marevo-idle.service.d/timeout.conf";
    }
    std::string autostart() const { return home + "/.config/autostart/marevo-idle.desktop"; }

    // The package's entry with its Exec line as given.
    std::string entryWith(const std::string& exec) const {
        std::istringstream in(fileText(root + "/usr/share/marevo/marevo-idle.desktop"));
        std::string out;
        for (std::string line; std::getline(in, line);)
            out += (line.rfind("Exec=", 0) == 0 ? exec : line) + "\n";
        return out;
    }

    // A small file system of its own at path (root only); false where
    // the system refuses.
    bool mountSmall(const std::string& path) {
        fs::create_directories(path);
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k,mode=755") != 0) return false;
        mounts.push_back(path);
        return true;
    }
    static bool readOnly(const std::string& path) {
        return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Fills the file system of path up to its last byte.
    static void fill(const std::string& path) {
        const int filler = open((path + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        static const char zeros[4096] = {};
        while (write(filler, zeros, sizeof zeros) > 0) {
        }
        while (write(filler, zeros, 1) > 0) {
        }
        close(filler);
    }

    // Every file, link and folder under home with what it holds (a link:
    // its target), the filler left out.
    std::map<std::string, std::string> homeTree() const {
        std::map<std::string, std::string> tree;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(home, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const std::string name = it->path().lexically_relative(home).string();
            if (name == "filler") continue;
            tree[name] = it->is_symlink()     ? "-> " + fs::read_symlink(it->path()).string()
                         : it->is_directory() ? "/"
                                              : fileText(it->path());
        }
        return tree;
    }

    bool full() {
        fill(home);
        return true;
    }
    bool readOnlyHome() { return readOnly(home); }

    std::string folder, root, home, said;
    std::vector<std::string> mounts;
    bool withRuntime = true;
    std::vector<std::string> extraEnvironment;
};

// One line, starting with the program's name.
bool oneLine(const std::string& text) {
    return text.rfind("marevo-idle: ", 0) == 0 && text.find('\n') == text.size() - 1;
}

TEST_F(IdleEnable, ACommandLineItCannotMeanGetsOneLineAndStatusTwoAndWritesNothing) {
    const std::string saverFolder = folder + "/savers";
    fs::create_directories(saverFolder);
    std::ofstream(saverFolder + "/plain") << "#!/bin/sh\n";
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"enable", "0"}, "MINUTES is a whole number from 1 to 1440"},
        {{"enable", "-1"}, "MINUTES is a whole number from 1 to 1440"},
        {{"enable", "1e9"}, "MINUTES is a whole number from 1 to 1440"},
        {{"enable", "1000000000"}, "MINUTES is a whole number from 1 to 1440"},
        {{"enable", "five"}, "MINUTES is a whole number from 1 to 1440"},
        {{"enable", ""}, "MINUTES is a whole number from 1 to 1440"},
        {{"enable", "5", "6"}, "enable takes at most MINUTES"},
        {{"disable", "now"}, "disable takes nothing"},
        {{"--timeout", "0"}, "--timeout takes whole seconds from 1 to 86400"},
        {{"--timeout", "-1"}, "--timeout takes whole seconds from 1 to 86400"},
        {{"--timeout", "99999999999"}, "--timeout takes whole seconds from 1 to 86400"},
        {{"--timeout", "five"}, "--timeout takes whole seconds from 1 to 86400"},
        {{"--saver", saverFolder}, "--saver " + saverFolder + " is a folder, not a program"},
        {{"--saver", saverFolder + "/plain"},
         "--saver " + saverFolder + "/plain is not executable"},
        {{"--saver", "marevo"}, "--saver takes an absolute path, not marevo"},
    };
    for (const auto& [words, reason] : refused) {
        SCOPED_TRACE(testing::PrintToString(words));
        EXPECT_EQ(idle(words), 2);
        EXPECT_TRUE(oneLine(said)) << said;
        EXPECT_NE(said.find(reason), std::string::npos) << said;
        EXPECT_TRUE(homeTree().empty()) << said;
    }
}

// A home marevo-idle cannot write as it wants: the command is refused in one
// line that says why, with status 2, and the home is as it was (no link
// without its drop-in, no temporary); status still tells the state.
struct Hostile {
    const char* name;
    int enabledBefore;  // minutes of an enable before the home turns hostile; -1: none
    std::function<bool(IdleEnable&)> turnHostile;
    std::vector<std::string> command;
    const char* reason;  // empty: the command may succeed
};

TEST_F(IdleEnable, AHomeItCannotWriteGetsOneLineAndStatusTwoAndIsLeftAsItWas) {
    const std::string base = home;
    const auto config = [](IdleEnable& t) { return t.home + "/.config"; };
    const auto user = [config](IdleEnable& t) { return config(t) + "/systemd/user"; };
    const Hostile cases[] = {
        {"a full disk", -1, [](IdleEnable& t) { return t.full(); }, {"enable", "10"},
         "No space left on device"},
        {"a full disk, enabled before", 10, [](IdleEnable& t) { return t.full(); },
         {"enable", "5"}, "No space left on device"},
        {"a full disk, enabled before", 10, [](IdleEnable& t) { return t.full(); },
         {"enable"}, "No space left on device"},
        {"a full disk, disabled", 10, [](IdleEnable& t) { return t.full(); }, {"disable"}, ""},
        {"a read-only home", -1, [](IdleEnable& t) { return t.readOnlyHome(); }, {"enable", "10"},
         "Read-only file system"},
        {"a read-only home, enabled before", 10, [](IdleEnable& t) { return t.readOnlyHome(); },
         {"disable"}, "Read-only file system"},
        {"a read-only ~/.config", -1,
         [config](IdleEnable& t) { return t.mountSmall(config(t)) && readOnly(config(t)); },
         {"enable", "10"}, "Read-only file system"},
        {"~/.config/systemd/user a file", -1,
         [user](IdleEnable& t) {
             fs::create_directories(fs::path(user(t)).parent_path());
             return static_cast<bool>(std::ofstream(user(t)) << "mine\n");
         },
         {"enable", "10"}, "/.config/systemd/user is a file, not a folder"},
        {"~/.config/systemd/user a file", -1,
         [user](IdleEnable& t) {
             fs::create_directories(fs::path(user(t)).parent_path());
             return static_cast<bool>(std::ofstream(user(t)) << "mine\n");
         },
         {"disable"}, ""},
        {"~/.config/systemd/user a dangling link", -1,
         [user](IdleEnable& t) {
             fs::create_directories(fs::path(user(t)).parent_path());
             fs::create_symlink("/nonexistent/user", user(t));
             return true;
         },
         {"enable"},
         "/.config/systemd/user is a link to /nonexistent/user, which does not exist"},
    };
    int index = 0;
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name + std::string(": ") + testing::PrintToString(c.command));
        home = base + "-" + std::to_string(index++);
        fs::create_directories(home);
        if (!mountSmall(home)) GTEST_SKIP() << "no tmpfs of its own (not root)";
        if (c.enabledBefore > 0) {
            ASSERT_EQ(idle({"enable", std::to_string(c.enabledBefore)}), 0) << said;
        }
        ASSERT_TRUE(c.turnHostile(*this));
        const auto before = homeTree();
        const int status = idle(c.command);
        if (*c.reason != '\0') {
            EXPECT_EQ(status, 2) << said;
            EXPECT_TRUE(oneLine(said)) << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            EXPECT_EQ(homeTree(), before) << said;
        } else {
            EXPECT_EQ(status, 0) << said;
        }
        // status says what is there, with 0.
        const bool on = fs::is_symlink(link()) || fs::exists(autostart());
        EXPECT_EQ(on, fs::is_symlink(link()) && fs::exists(autostart())) << "half on";
        ASSERT_EQ(idle({"status"}), 0) << said;
        EXPECT_EQ(said.rfind(on ? "on: after " : "off (", 0), 0u) << said;
        for (const auto& [name, text] : homeTree())
            EXPECT_EQ(name.find(".new"), std::string::npos) << "a temporary left: " << name;
    }
}

// Without HOME (and XDG_CONFIG_HOME) there is no user's folder: enable and
// disable say so (they wrote /.config before), status says off.
TEST_F(IdleEnable, WithoutAHomeEnableAndDisableSaySoInOneLine) {
    ASSERT_FALSE(fs::exists("/.config")) << "the test needs a root folder without .config";
    for (const char* command : {"enable", "disable"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run(program(), {command}, false), 2) << said;
        EXPECT_EQ(said,
                  "marevo-idle: neither HOME nor XDG_CONFIG_HOME names a folder: nowhere to turn "
                  "it on or off\n");
        EXPECT_FALSE(fs::exists("/.config"));
    }
    EXPECT_EQ(run(program(), {"status"}, false), 0) << said;
    EXPECT_EQ(said.rfind("off (", 0), 0u) << said;
}

// Without XDG_RUNTIME_DIR the watcher's lock lies in a folder of the shared
// temporary folder: one that another user made there first (with the lock a
// link to a file of ours) is not taken, and the file is left alone (it was
// emptied and given the watcher's pid before).
TEST_F(IdleEnable, TheWatchersLockFollowsNoOtherUsersLinkInTheTemporaryFolder) {
    const std::string shared = folder + "/tmp", planted = shared + "/marevo-idle-" +
                                                          std::to_string(getuid());
    fs::create_directories(planted);
    fs::permissions(planted, fs::perms::all);
    ASSERT_TRUE(giveToNobody(planted));
    std::ofstream(folder + "/precious") << "precious\n";
    fs::create_symlink(folder + "/precious", planted + "/marevo-idle-none.lock");
    withRuntime = false;
    extraEnvironment = {"TMPDIR=" + shared};
    EXPECT_EQ(idle({"--timeout", "1"}), 2) << said;
    EXPECT_NE(said.find("no idle source here"), std::string::npos) << said;
    EXPECT_EQ(fileText(folder + "/precious"), "precious\n");
    ASSERT_EQ(idle({"status"}), 0) << said;
    EXPECT_NE(said.find("not running in this session"), std::string::npos) << said;
}

TEST_F(IdleEnable, EnableTwiceIsEnableOnceAndDisableWhenOffSaysSo) {
    ASSERT_EQ(idle({"disable"}), 0) << said;
    EXPECT_EQ(said, "marevo-idle was not on\n");
    EXPECT_FALSE(fs::exists(home + "/.config"));
    ASSERT_EQ(idle({"enable", "3"}), 0) << said;
    const auto once = homeTree();
    ASSERT_EQ(idle({"enable", "3"}), 0) << said;
    EXPECT_EQ(homeTree(), once);
    ASSERT_EQ(idle({"disable"}), 0) << said;
    ASSERT_EQ(idle({"disable"}), 0) << said;
    EXPECT_EQ(said, "marevo-idle was not on\n");
}

TEST_F(IdleEnable, EnableWritesTheUnitAndTheEntryDisableRemovesThemStatusTells) {
    ASSERT_EQ(idle({"status"}), 0) << said;
    EXPECT_NE(said.find("off (marevo-idle enable [MINUTES] turns it on)"), std::string::npos)
        << said;
    EXPECT_NE(said.find("not running in this session"), std::string::npos) << said;
    EXPECT_NE(said.find("idle source: no idle source here"), std::string::npos) << said;

    ASSERT_EQ(idle({"enable", "10"}), 0) << said;
    ASSERT_TRUE(fs::is_symlink(link())) << said;
    EXPECT_EQ(fs::read_symlink(link()), root + "/usr/lib/systemd/user/marevo-idle.service");
    EXPECT_EQ(fileText(dropIn()),
              "# Written by marevo-idle enable 10\n[Service]\nExecStart=\n"
              "ExecStart=" +
                  program() + " --timeout 600\n");
    EXPECT_EQ(fileText(autostart()), entryWith("Exec=" + program() + " --timeout 600"));
    EXPECT_NE(said.find("after 10 minutes of idle time"), std::string::npos) << said;
    ASSERT_EQ(idle({"status"}), 0);
    EXPECT_NE(said.find("on: after 10 min of idle time"), std::string::npos) << said;
    EXPECT_NE(said.find("systemd user unit: " + link()), std::string::npos) << said;
    EXPECT_NE(said.find("autostart entry:   " + autostart()), std::string::npos) << said;

    // Again without minutes: the desktop's own delay, no drop-in.
    ASSERT_EQ(idle({"enable"}), 0) << said;
    EXPECT_TRUE(fs::is_symlink(link()));
    EXPECT_FALSE(fs::exists(fs::path(dropIn()).parent_path()));
    EXPECT_EQ(fileText(autostart()), entryWith("Exec=" + program()));
    ASSERT_EQ(idle({"status"}), 0);
    EXPECT_NE(said.find("on: after the desktop's own idle delay"), std::string::npos) << said;

    ASSERT_EQ(idle({"disable"}), 0) << said;
    EXPECT_FALSE(fs::exists(link()) || fs::is_symlink(link()));
    EXPECT_FALSE(fs::exists(autostart()));
    EXPECT_FALSE(fs::exists(fs::path(dropIn()).parent_path()));
    ASSERT_EQ(idle({"status"}), 0);
    EXPECT_NE(said.find("off (marevo-idle enable"), std::string::npos) << said;
}

TEST_F(IdleEnable, WithoutThePackagesFilesEnableSaysSoAndWritesNothing) {
    EXPECT_EQ(run(MAREVO_IDLE_PROGRAM, {"enable", "5"}), 2);
    EXPECT_NE(said.find("is missing: install the marevo package"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(home + "/.config"));
}

}  // namespace
