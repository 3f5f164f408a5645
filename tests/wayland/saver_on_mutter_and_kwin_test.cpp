// The saver end to end on GNOME's compositor (mutter) and KDE's (kwin),
// each headless with one virtual monitor of 1280 x 720. Neither offers the
// screenshot or input protocols that the sway tests use, so what is judged
// here is what the saver asks of the compositor (its protocol log): a
// full-screen surface whose frames keep coming, and the end when the
// compositor goes.
#include "tests/support/wayland/wayland_desktop.h"
#include "tests/wayland/wayland_saver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <thread>

// The compositor by name in the tests' output.
void PrintTo(Compositor kind, std::ostream* out) {
    *out << (kind == Compositor::mutter ? "mutter" : "kwin");
}

namespace {

using namespace std::chrono_literals;
using namespace wayland_test;

class SaverOnOtherCompositors : public testing::TestWithParam<Compositor> {
protected:
    void SetUp() override {
        if (!MAREVO_NATIVE_WAYLAND) GTEST_SKIP() << "the saver is built without its Wayland host";
        const std::string missing = missingCompositor(GetParam());
        if (!missing.empty()) GTEST_SKIP() << missing;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDir = std::string(MAREVO_WAYLAND_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        startWaylandDesktop(desktop, GetParam(), 1280, 720, logDir);
    }

    void TearDown() override {
        killProcess(saver);
        stopWaylandDesktop(desktop);
    }

    WaylandDesktop desktop;
    ChildProcess saver;
    std::string logDir;
};

TEST_P(SaverOnOtherCompositors, ShowsFramesFullScreenUntilTheCompositorGoes) {
    saver = startSaver(desktop, logDir, {"WAYLAND_DEBUG=client"});
    const std::string log = logDir + "/saver.err";
    // Frames keep coming: sixty frames handed over, each after an attach.
    const auto deadline = Clock::now() + 15s;
    while (Clock::now() < deadline && isRunning(saver) && requestsIn(log).commits < 60)
        std::this_thread::sleep_for(50ms);
    const Requests shown = requestsIn(log);
    ASSERT_TRUE(isRunning(saver)) << "the saver ended; see " << log;
    EXPECT_GE(shown.fullscreen, 1) << "no full-screen request";
    EXPECT_GE(shown.commits, 60) << "the frames stopped coming";

    const auto killed = Clock::now();
    ASSERT_EQ(kill(compositorPid(desktop), SIGKILL), 0);
    const auto status = waitForExit(saver, 5s);
    ASSERT_TRUE(status.has_value()) << "still running without its compositor";
    EXPECT_EQ(*status, 2);
    EXPECT_LT(Clock::now() - killed, 1000ms);
    EXPECT_EQ(requestsIn(log).otherLines, 1) << "one line of its own on standard error";
}

INSTANTIATE_TEST_SUITE_P(Compositors, SaverOnOtherCompositors,
                         testing::Values(Compositor::mutter, Compositor::kwin),
                         [](const testing::TestParamInfo<Compositor>& info) {
                             return info.param == Compositor::mutter ? "mutter" : "kwin";
                         });

}  // namespace
