// Marevo.scr as a user meets it, run under Wine on a private X screen.
#include "tests/wine/saver_frame.h"
#include "tests/wine/wine_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Generous for Wine's start-up on a loaded machine; a saver that ignores its
// command line instead blocks on the failure box and runs into it.
constexpr auto endAtOnceLimit = 20s;
constexpr auto saverUpLimit = 30s;
// Input ends the saver within two seconds; half a second more allows for
// Wine on a loaded machine.
constexpr auto inputEndsLimit = 2500ms;
// Long enough for a wrong exit request to have gone through the main loop.
constexpr auto stillRunningGrace = 1500ms;

// Shown in test lists as the command line a user would type.
std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& word : arguments) line += (line.empty() ? "" : " ") + word;
    return line.empty() ? "(no argument)" : line;
}

class SaverUnderWine : public testing::Test {
protected:
    void SetUp() override {
        tools = configuredWineTools();
        const std::string missing = missingWineTool(tools);
        if (!missing.empty()) GTEST_SKIP() << "Wine tests skipped: " << missing;
        ASSERT_TRUE(std::filesystem::exists(tools.saver))
            << tools.saver
            << " is missing; build it with: cmake --preset windows && cmake --build build/windows";
        ASSERT_TRUE(std::filesystem::exists(tools.prefix + "/system.reg"))
            << "the Wine prefix " << tools.prefix
            << " was not prepared (ctest runs wine_prefix_setup first)";

        logDir = freshTestLogDir(tools);
    }

    void TearDown() override {
        if (!screen.name.empty()) endWineSession(tools, screen, log("wineserver.log"));
        killProcess(saver);
        stopVirtualScreen(screen);
    }

    std::string log(const std::string& file) const { return logDir + "/" + file; }

    void startScreen(int width, int height) {
        startVirtualScreen(screen, width, height, tools.xvfb, log("xvfb.log"));
    }

    void startSaverWith(const std::vector<std::string>& arguments) {
        saver = startSaver(tools, screen, arguments, log("saver.log"));
    }

    std::optional<std::string> xdotool(const std::vector<std::string>& arguments) {
        return runXdotool(tools, screen, arguments, log("xdotool.out"));
    }

    bool saverStillRunningAfterGrace() {
        return !waitForExit(saver, stillRunningGrace).has_value();
    }

    // After input that ends the saver: exit code 0 within the limit; the
    // time it took is recorded under `property`.
    void expectEndedByInput(const char* input, const char* property) {
        const TimedExit end = waitTimed(saver, 10s);
        ASSERT_TRUE(end.status.has_value()) << input << " did not end the saver";
        EXPECT_EQ(*end.status, 0);
        EXPECT_LE(end.waited.count(), inputEndsLimit.count());
        RecordProperty(property, static_cast<int>(end.waited.count()));
    }

    // Polls screenshots until the shown rectangle holds a lit relief, which
    // is only there once frames are being presented.
    bool waitUntilDrawing(RgbImage& shot) {
        const auto palette = convertedPalette(tools.image);
        const auto deadline = std::chrono::steady_clock::now() + saverUpLimit;
        while (std::chrono::steady_clock::now() < deadline && isRunning(saver)) {
            shot = captureScreen(screen);
            if (examineScreenshot(shot, palette).distinctColours >= 32) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    void keepScreenshot(const RgbImage& shot, const std::string& file) {
        writePng(shot, log(file));
    }

    WineTools tools;
    VirtualScreen screen;
    ChildProcess saver;
    std::string logDir;
};

// A command line for the saver, with the name its test case goes by.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << commandLine(c.arguments); }

std::string caseName(const testing::TestParamInfo<CommandLineCase>& info) {
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Configuration and preview requests: exit code 1 at once, no window, no mode
// change. On a screen where the mode cannot be set, so that a saver that
// wrongly went on would block on its failure box instead of passing.

class EndsAtOnce : public SaverUnderWine, public testing::WithParamInterface<CommandLineCase> {};

TEST_P(EndsAtOnce, WithExitCodeOneAndNothingShown) {
    startScreen(1024, 768);
    startSaverWith(GetParam().arguments);
    const TimedExit end = waitTimed(saver, endAtOnceLimit);
    ASSERT_TRUE(end.status.has_value()) << "still running after " << endAtOnceLimit.count() << " s";
    EXPECT_EQ(*end.status, 1);
    collectWindowEvents(screen);
    EXPECT_EQ(screen.mappedWindows, 0);
    const ScreenSize after = currentScreenSize(screen);
    EXPECT_EQ(after.width, 1024);
    EXPECT_EQ(after.height, 768);
    RecordProperty("exit_ms", static_cast<int>(end.waited.count()));
}

INSTANTIATE_TEST_SUITE_P(ConfigurationAndPreview, EndsAtOnce,
                         testing::Values(CommandLineCase{"SlashLowerC", {"/c"}},
                                         CommandLineCase{"SlashUpperC", {"/C"}},
                                         CommandLineCase{"DashP", {"-p"}},
                                         CommandLineCase{"SlashPThenWindow", {"/p", "1234"}},
                                         CommandLineCase{"SlashCColonWindow", {"/c:1234"}},
                                         CommandLineCase{"ColonsBeforeSlashP", {"::/p"}}),
                         caseName);

// ---------------------------------------------------------------------------
// Every other command line runs the saver on 640 x 480 x 8.

class RunsTheSaver : public SaverUnderWine, public testing::WithParamInterface<CommandLineCase> {};

TEST_P(RunsTheSaver, ShowsTheLitReliefUntilAKey) {
    startScreen(640, 480);
    startSaverWith(GetParam().arguments);
    RgbImage first;
    ASSERT_TRUE(waitUntilDrawing(first))
        << "no lit relief on the screen within " << saverUpLimit.count() << " s";
    std::this_thread::sleep_for(500ms);
    const RgbImage second = captureScreen(screen);
    keepScreenshot(first, "first.png");
    keepScreenshot(second, "second.png");

    const auto palette = convertedPalette(tools.image);
    for (const RgbImage& shot : {std::cref(first), std::cref(second)}) {
        const SaverScreenshot seen = examineScreenshot(shot, palette);
        EXPECT_EQ(seen.foreignPixels, 0) << "colours that are not in the image's palette";
        EXPECT_GE(seen.distinctColours, 64) << "too few shades for a lit relief";
        EXPECT_GE(seen.brightestMinimum, 224) << "no bright spot";
        EXPECT_TRUE(seen.bandUniform)
            << "the two-pixel band outside the shown rectangle was drawn on";
    }
    EXPECT_EQ(examineScreenshot(first, palette).bandColour,
              examineScreenshot(second, palette).bandColour);
    EXPECT_GT(changedPixels(first, second), 1000) << "the frame does not move";
    collectWindowEvents(screen);
    EXPECT_GE(screen.mappedWindows, 1);

    ASSERT_TRUE(xdotool({"key", "x"}));
    expectEndedByInput("a key", "key_to_exit_ms");
}

INSTANTIATE_TEST_SUITE_P(RunRequests, RunsTheSaver,
                         testing::Values(CommandLineCase{"SlashS", {"/s"}},
                                         CommandLineCase{"NoArgument", {}},
                                         CommandLineCase{"WholeTokenOnly", {"/CONFIG"}}),
                         caseName);

// ---------------------------------------------------------------------------
// The mouse: a click never ends the saver, the first move only sets the
// origin (the one Wine reports at start-up is dropped after the mode change),
// and one pixel away from it in x or in y ends it. A report at the origin
// itself cannot be made from here: Wine drops motion that does not move.

struct OnePixel {
    const char* name;
    int dx, dy;
};

void PrintTo(const OnePixel& c, std::ostream* out) { *out << "dx " << c.dx << ", dy " << c.dy; }

class MouseRules : public SaverUnderWine, public testing::WithParamInterface<OnePixel> {};

TEST_P(MouseRules, OnlyAMoveAwayFromTheOriginEndsTheSaver) {
    startScreen(640, 480);
    // On a busy machine Wine's report of the pointer at start-up can come
    // after the saver dropped it, and then gives the first position itself.
    // A run whose first move ended the saver is started again (each time
    // with another origin, so that the move moves): the rule is tested on a
    // run whose first move set the origin.
    int originX = 0;
    const int originY = 150;
    bool originSet = false;
    for (int attempt = 0; attempt < 3 && !originSet; ++attempt) {
        startSaverWith({"/s"});
        RgbImage shot;
        ASSERT_TRUE(waitUntilDrawing(shot));

        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(saverStillRunningAfterGrace()) << "a click ended the saver";

        originX = 200 + 40 * attempt;
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(originX), std::to_string(originY)}));
        originSet = saverStillRunningAfterGrace();
    }
    ASSERT_TRUE(originSet) << "the first move ended the saver";

    const int x = originX + GetParam().dx, y = originY + GetParam().dy;
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    expectEndedByInput("a move of one pixel", "move_to_exit_ms");
}

INSTANTIATE_TEST_SUITE_P(OnePixelAway, MouseRules,
                         testing::Values(OnePixel{"InX", 1, 0}, OnePixel{"InY", 0, 1}),
                         [](const testing::TestParamInfo<OnePixel>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// A screen whose mode cannot be set: the failure box, then exit code 0, and
// the screen as it was.

struct WindowGeometry {
    long id = 0;
    int width = 0, height = 0;
};

TEST_F(SaverUnderWine, ReportsAFailedModeChangeInABoxAndEnds) {
    startScreen(1024, 768);
    startSaverWith({});

    // The saver's window has the same title; the box is the small one.
    WindowGeometry box;
    const auto deadline = std::chrono::steady_clock::now() + saverUpLimit;
    while (box.id == 0 && std::chrono::steady_clock::now() < deadline && isRunning(saver)) {
        std::istringstream found(xdotool({"search", "--name", "^Marevo 1\\.1$"}).value_or(""));
        for (long id = 0; found >> id;) {
            std::istringstream shell(
                xdotool({"getwindowgeometry", "--shell", std::to_string(id)}).value_or(""));
            WindowGeometry seen{id};
            for (std::string line; std::getline(shell, line);) {
                if (line.rfind("WIDTH=", 0) == 0) seen.width = std::stoi(line.substr(6));
                if (line.rfind("HEIGHT=", 0) == 0) seen.height = std::stoi(line.substr(7));
            }
            if (seen.width > 0 && seen.width < 1024 && seen.height < 768) box = seen;
        }
        if (box.id == 0) std::this_thread::sleep_for(200ms);
    }
    ASSERT_NE(box.id, 0) << "no box titled \"Marevo 1.1\" appeared";
    keepScreenshot(captureScreen(screen), "box.png");
    ASSERT_TRUE(saverStillRunningAfterGrace())
        << "the program did not wait for the box to be answered";

    ASSERT_TRUE(xdotool({"key", "Return"}));
    const TimedExit end = waitTimed(saver, 10s);
    ASSERT_TRUE(end.status.has_value()) << "answering the box did not end the program";
    EXPECT_EQ(*end.status, 0);
    const ScreenSize after = currentScreenSize(screen);
    EXPECT_EQ(after.width, 1024);
    EXPECT_EQ(after.height, 768);
}

}  // namespace
