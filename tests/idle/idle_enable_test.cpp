// marevo-idle enable, disable and status as the package installs it
// (unpacked with dpkg-deb): enable links the package's user unit from the
// graphical session's wants (the timeout in a drop-in) and copies its
// autostart entry, both into the user's configuration folder; enable again
// without minutes keeps the desktop's delay; disable removes them; status
// tells each state. Where the package's files are missing (the build
// folder), enable says so and changes nothing.
#include "tests/idle/idle_session.h"
#include "tests/support/wayland/wayland_desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace idle_test;

class IdleEnable : public testing::Test {
protected:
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
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    // Runs the command as the user would, in a session with no desktop and
    // no systemd manager; its exit status, what it said in said.
    int run(const std::string& program, const std::vector<std::string>& words) {
        std::vector<std::string> command = {program};
        command.insert(command.end(), words.begin(), words.end());
        const std::string out = folder + "/said";
        fs::remove(out);
        ProcessSetup setup;
        setup.environment = {"HOME=" + home, "XDG_RUNTIME_DIR=" + folder + "/runtime",
                             "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus"};
        setup.unset = {"XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"};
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

    std::string folder, root, home, said;
};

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
