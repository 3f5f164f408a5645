// The saver end to end on GNOME's compositor (mutter) and KDE's (kwin),
// each headless with one virtual monitor of 1280 x 720 (or two). Neither offers the
// screenshot or input protocols that the sway tests use, so what is judged
// here is what the saver asks of the compositor (its protocol log): a
// full-screen surface whose frames keep coming, the pointer hidden, and the
// end when the compositor goes; on mutter also a key and a one-pixel move
// through its remote desktop service.
#include "tests/support/wayland/mutter_input.h"
#include "tests/support/wayland/wayland_desktop.h"
#include "tests/wayland/wayland_saver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

// The compositor by name in the tests' output.
void PrintTo(Compositor kind, std::ostream* out) {
    *out << (kind == Compositor::mutter ? "mutter" : "kwin");
}

namespace {

using namespace std::chrono_literals;
using namespace wayland_test;

class OtherCompositor : public testing::Test {
protected:
    void startDesktop(Compositor kind, const DesktopShape& shape = {}) {
        if (!MAREVO_NATIVE_WAYLAND) GTEST_SKIP() << "the saver is built without its Wayland host";
        const std::string missing = missingCompositor(kind);
        if (!missing.empty()) GTEST_SKIP() << missing;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDir = std::string(MAREVO_WAYLAND_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        startWaylandDesktop(desktop, kind, shape, logDir);
        log = logDir + "/saver.err";
    }

    void TearDown() override {
        input.reset();
        killProcess(saver);
        stopWaylandDesktop(desktop);
    }

    // Starts the saver with its protocol log; true once it has handed over
    // that many frames.
    bool startSaverAndWaitForFrames(int frames) {
        saver = startSaver(desktop, logDir, {"WAYLAND_DEBUG=client"});
        const auto deadline = Clock::now() + 15s;
        while (Clock::now() < deadline && isRunning(saver) && requestsIn(log).commits < frames)
            std::this_thread::sleep_for(50ms);
        return isRunning(saver) && requestsIn(log).commits >= frames;
    }

    WaylandDesktop desktop;
    ChildProcess saver;
    std::unique_ptr<MutterInput> input;
    std::string logDir, log;
};

class SaverOnOtherCompositors : public OtherCompositor,
                                public testing::WithParamInterface<Compositor> {
protected:
    void SetUp() override { startDesktop(GetParam()); }
};

class SaverOnTwoOutputsOfOtherCompositors : public SaverOnOtherCompositors {
protected:
    void SetUp() override {
        DesktopShape shape;
        shape.twoOutputs = true;
        startDesktop(GetParam(), shape);
    }
};

TEST_P(SaverOnOtherCompositors, ShowsFramesFullScreenUntilTheCompositorGoes) {
    // Frames keep coming: sixty frames handed over, each after an attach.
    ASSERT_TRUE(startSaverAndWaitForFrames(60)) << "the frames stopped coming; see " << log;
    const Requests asked = requestsIn(log);
    EXPECT_GE(asked.fullscreen, 1) << "no full-screen request";
    // kwin offers both: no title bar, and the output's own pixels at a
    // fractional scale (it scales where the saver does).
    if (asked.decorationsOffered) {
        EXPECT_GE(asked.decorationsDeclined, 1) << "decorations kept";
    }
    if (asked.fractionalScalesOffered) {
        EXPECT_GE(asked.fractionalScalesAsked, 1) << "its fractional scale not asked for";
    }

    const auto killed = Clock::now();
    ASSERT_EQ(kill(compositorPid(desktop), SIGKILL), 0);
    const auto status = waitForExit(saver, 5s);
    ASSERT_TRUE(status.has_value()) << "still running without its compositor";
    EXPECT_EQ(*status, 2);
    EXPECT_LT(Clock::now() - killed, 1000ms);
    EXPECT_EQ(requestsIn(log).otherLines, 1) << "one line of its own on standard error";
}

// One full-screen surface per output, each handed frames.
TEST_P(SaverOnTwoOutputsOfOtherCompositors, ShowsFramesOnEachOutput) {
    ASSERT_TRUE(startSaverAndWaitForFrames(60)) << "the frames stopped coming; see " << log;
    const auto deadline = Clock::now() + 5s;
    while (requestsIn(log).surfacesShown.size() < 2 && Clock::now() < deadline && isRunning(saver))
        std::this_thread::sleep_for(50ms);
    const Requests seen = requestsIn(log);
    EXPECT_GE(seen.fullscreen, 2) << "not one full-screen request per output";
    EXPECT_EQ(seen.surfacesShown.size(), 2u) << "not one surface with frames per output";
}

INSTANTIATE_TEST_SUITE_P(Compositors, SaverOnTwoOutputsOfOtherCompositors,
                         testing::Values(Compositor::mutter, Compositor::kwin),
                         [](const testing::TestParamInfo<Compositor>& info) {
                             return info.param == Compositor::mutter ? "mutter" : "kwin";
                         });

INSTANTIATE_TEST_SUITE_P(Compositors, SaverOnOtherCompositors,
                         testing::Values(Compositor::mutter, Compositor::kwin),
                         [](const testing::TestParamInfo<Compositor>& info) {
                             return info.param == Compositor::mutter ? "mutter" : "kwin";
                         });

// mutter's input comes through its remote desktop service (a keyboard and
// a pointer there from before the saver starts).
class SaverOnMutter : public OtherCompositor {
protected:
    void SetUp() override {
        startDesktop(Compositor::mutter);
        if (IsSkipped()) return;
        if (std::string(MAREVO_MUTTER_INPUT).empty())
            GTEST_SKIP() << "the mutter input helper was not built (no gio-2.0)";
        input = std::make_unique<MutterInput>(desktop, MAREVO_MUTTER_INPUT, logDir + "/input.err");
        ASSERT_TRUE(input->ready()) << "no remote desktop session; see " << logDir;
    }

    void expectItEndsWithZeroWithin(Clock::time_point since) {
        const auto status = waitForExit(saver, 5s);
        ASSERT_TRUE(status.has_value()) << "the input did not end the saver";
        EXPECT_EQ(*status, 0);
        EXPECT_LT(Clock::now() - since, 1000ms);
    }
};

TEST_F(SaverOnMutter, AKeyEndsItWithZero) {
    ASSERT_TRUE(startSaverAndWaitForFrames(10)) << "no frames; see " << log;
    const auto pressed = Clock::now();
    ASSERT_TRUE(input->tap(57));
    expectItEndsWithZeroWithin(pressed);
}

TEST_F(SaverOnMutter, HidesThePointerAndAOnePixelMoveEndsIt) {
    ASSERT_TRUE(startSaverAndWaitForFrames(10)) << "no frames; see " << log;
    // mutter lets the pointer enter a new surface at its first move, as a
    // rule: that move gives the first position, the next one ends it. Now
    // and then it lets the pointer enter on its own as the surface maps;
    // that enter is then the first position, and this first move ends it.
    const auto firstMove = Clock::now();
    ASSERT_TRUE(input->moveBy(1, 0));
    const auto deadline = Clock::now() + 5s;
    std::optional<int> ended;  // its exit status, kept where it ends already
    while (requestsIn(log).pointerEnters == 0 && Clock::now() < deadline &&
           !(ended = waitForExit(saver, 0ms)))
        std::this_thread::sleep_for(20ms);
    const Requests seen = requestsIn(log);
    ASSERT_GE(seen.pointerEnters, 1) << "the pointer never entered its surface";
    EXPECT_GE(seen.pointerHidden, seen.pointerEnters) << "the pointer is not hidden";
    if (!ended) ended = waitForExit(saver, 0ms);
    if (ended) {
        EXPECT_EQ(*ended, 0);
        EXPECT_LT(Clock::now() - firstMove, 1000ms);
        return;
    }
    const auto moved = Clock::now();
    ASSERT_TRUE(input->moveBy(1, 0));
    expectItEndsWithZeroWithin(moved);
}

}  // namespace

// The helpers a test runs as the compositor's user run from a copy in the
// desktop's folder: from a build tree under a folder only root may enter
// (a clone under /root, or under any mktemp -d), that user cannot start them.
TEST(CompositorUserCopy, RunsWhereTheBuildTreeIsClosedToThatUser) {
    if (geteuid() != 0 || programPath("setpriv").empty()) GTEST_SKIP() << "needs root and setpriv";
    namespace fs = std::filesystem;
    char closedPattern[] = "/tmp/marevo-closed-XXXXXX";
    char openPattern[] = "/tmp/marevo-open-XXXXXX";
    ASSERT_NE(mkdtemp(closedPattern), nullptr);
    ASSERT_NE(mkdtemp(openPattern), nullptr);
    chmod(openPattern, 0755);  // mkdtemp makes both 0700
    const std::string program = std::string(closedPattern) + "/helper";
    fs::copy_file(programPath("true"), program);
    WaylandDesktop desktop;
    desktop.folder = openPattern;
    // As MutterInput starts its helper (setpriv itself would still reach it).
    const auto asCompositorUser = [](const std::string& path) {
        return runProcess({programPath("setpriv"), "--reuid=nobody", "--regid=nogroup",
                           "--clear-groups", programPath("env"), path},
                          {}, "/dev/null", 10s);
    };
    EXPECT_NE(asCompositorUser(program), std::optional<int>(0)) << "the fixture shows no fault";
    const std::string copy = copyForCompositorUser(desktop, program);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(asCompositorUser(copy), std::optional<int>(0));
    fs::remove_all(closedPattern);
    fs::remove_all(openPattern);
}
